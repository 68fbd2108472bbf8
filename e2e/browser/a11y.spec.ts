// Accessibility scan: axe-core (WCAG 2.1 A and AA) over the sign-in page, the workspace and each widget kind,
// every page of the side bar, the company window and the main dialogs, in the light and the dark theme.
// Critical and serious findings fail the run. Text drawn in one of the theme's own colours (the light accent,
// success green, the broker-code colours ...) is allowed to miss the contrast ratio: those places are printed.
import { expect, test, type Locator, type Page } from '../support/test';
import { createRequire } from 'node:module';
import { THEME_PALETTES } from '../../ui/shell/theme/palettes';
import { signIn } from '../support/market';
import { drawn, settle, trackRequests } from '../support/settle';
import { DEMO_USERS, useRoutedSim } from '../support/sim';

const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const USER = DEMO_USERS.user;
const CODE = 'BKNU';
const sim = useRoutedSim({ port: 0 });
// The two themes walk the same views, each on a worker (and sim) of its own.
test.describe.configure({ mode: 'parallel' });

type Theme = 'light' | 'dark' | 'black';

/** Colours of the theme itself (and the broker codes and badges, which the themes share). */
function ownColours(theme: Theme): Set<string> {
  const roles = Object.values(THEME_PALETTES[theme]).filter((v) => v.startsWith('#')).map((c) => c.toLowerCase());
  const rgb = (r: number, g: number, b: number) => '#' + [r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('');
  const extra = [rgb(241, 250, 140), rgb(216, 69, 66), rgb(17, 130, 217), rgb(150, 138, 0), rgb(168, 85, 247), rgb(236, 72, 153)];
  return new Set([...roles, ...extra]);
}

interface Finding {
  view: string;
  rule: string;
  impact: string;
  target: string;
  text: string;
}

interface AxeNode {
  target: string[];
  html: string;
  any: { id: string; message: string; data?: { fgColor?: string; bgColor?: string } }[];
  failureSummary?: string;
}
interface AxeResult {
  id: string;
  impact: string | null;
  nodes: AxeNode[];
}
type Axe = { run: (context: unknown, options: unknown) => Promise<{ violations: AxeResult[] }> };

async function scan(page: Page, view: string, theme: Theme, within?: Locator): Promise<{ failures: Finding[]; palette: Finding[] }> {
  // Views still loading and entry animations and price flashes end first, so colours are read as drawn.
  await drawn(page, 1_500, within);
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE_SOURCE });
  const handle = within ? await within.elementHandle({ timeout: 10_000 }) : null;
  const violations = await page.evaluate(
    async (el) =>
      (
        await (window as unknown as { axe: Axe }).axe.run(el ?? document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
          resultTypes: ['violations'],
        })
      ).violations,
    handle,
  );
  const own = ownColours(theme);
  const failures: Finding[] = [];
  const palette: Finding[] = [];
  for (const v of violations) {
    if (v.impact !== 'critical' && v.impact !== 'serious') continue;
    for (const node of v.nodes) {
      const check = node.any[0];
      const finding = {
        view: `${view} (${theme})`,
        rule: v.id,
        impact: v.impact,
        target: node.target.join(' '),
        text: `${node.html.slice(0, 120)} :: ${check?.message ?? node.failureSummary ?? ''}`,
      };
      const fg = check?.data?.fgColor?.toLowerCase();
      if (v.id === 'color-contrast' && fg && own.has(fg)) palette.push(finding);
      else failures.push(finding);
    }
  }
  return { failures, palette };
}

async function closeDialogs(page: Page): Promise<void> {
  const dialogs = page.getByRole('dialog');
  for (let i = 0, open = await dialogs.count(); i < 4 && open > 0; i++) {
    await page.keyboard.press('Escape');
    // The next Escape is for the dialog under it, once this one has gone.
    await expect.poll(() => dialogs.count(), { timeout: 2_000, intervals: [50] }).toBeLessThan(open).catch(() => {});
    open = await dialogs.count();
  }
}

const sideBar = (page: Page) => page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });
const topBar = (page: Page) => page.getByTestId('top-bar');

/** One view: how to reach it from the workspace (signed in, trading open) and what part of the page to scan. */
interface View {
  name: string;
  open: (page: Page) => Promise<Locator | void>;
  close?: (page: Page) => Promise<void>;
}

const sideBarPage = (label: string, testId: string): View => ({
  name: `${label} page`,
  open: async (page) => {
    await sideBar(page).getByRole('button', { name: label }).click();
    await expect(page.getByTestId(testId)).toBeVisible();
    await settle(page, 1_500);
  },
  close: async (page) => {
    await sideBar(page).getByRole('button', { name: 'Workspace' }).click();
  },
});

const settings = (entry: string): View => ({
  name: `settings: ${entry}`,
  open: async (page) => {
    await sideBar(page).getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByTestId('settings-dialog');
    await dialog.getByTestId('settings-menu').getByRole('button', { name: entry }).click();
    await settle(page, 500);
    return page.getByRole('dialog').last();
  },
  close: closeDialogs,
});

const menuDialog = (name: string, key: string, testId: string): View => ({
  name,
  open: async (page) => {
    await topBar(page).getByTestId('add-widget-button').click();
    await page.getByTestId('add-widget-panel').locator(`[data-key="${key}"]`).click();
    await expect(page.getByTestId(testId)).toBeVisible();
    await settle(page, 800);
    return page.getByRole('dialog').last();
  },
  close: closeDialogs,
});

async function openCompany(page: Page): Promise<Locator> {
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(CODE);
  await page.keyboard.press('Enter');
  await settle(page, 1_500);
  return win;
}

const VIEWS: View[] = [
  { name: 'workspace with its default widgets', open: async () => {} },
  sideBarPage('Watchlist', 'watchlist-page'),
  sideBarPage('Portfolio', 'portfolio-page'),
  sideBarPage('Markets', 'markets-page'),
  sideBarPage('Insights', 'insights-page'),
  sideBarPage('Bonds', 'main-layout'),
  settings('Account'),
  settings('General'),
  settings('Trading Preferences'),
  settings('Contact Us'),
  settings('About'),
  {
    name: 'profile menu',
    open: async (page) => {
      await page.getByRole('button', { name: 'Profile menu' }).click();
      await expect(page.getByTestId('profile-menu')).toBeVisible();
    },
    close: async (page) => {
      await page.keyboard.press('Escape');
      await page.mouse.click(900, 600);
    },
  },
  {
    name: 'cash dialog',
    open: async (page) => {
      await page.getByRole('button', { name: 'Profile menu' }).click();
      await page.getByTestId('profile-menu').getByRole('button', { name: 'Deposit' }).click();
      await expect(page.getByTestId('cash-modal')).toBeVisible();
      await settle(page, 800);
      return page.getByRole('dialog').last();
    },
    close: closeDialogs,
  },
  {
    name: 'workspace picker',
    open: async (page) => {
      await topBar(page).getByTestId('workspace-picker-button').click();
      await expect(page.getByTestId('workspace-picker')).toBeVisible();
      return page.getByRole('dialog').last();
    },
    close: closeDialogs,
  },
  {
    name: 'Add Widget panel',
    open: async (page) => {
      await topBar(page).getByTestId('add-widget-button').click();
      await expect(page.getByTestId('add-widget-panel')).toBeVisible();
      return page.getByTestId('add-widget-panel');
    },
    close: async (page) => page.keyboard.press('Escape'),
  },
  { name: 'company window', open: openCompany, close: closeDialogs },
  {
    name: 'company window: Financials',
    open: async (page) => {
      const win = await openCompany(page);
      await win.getByRole('tab', { name: 'Financials', exact: true }).click();
      await settle(page, 1_000);
      return win;
    },
    close: closeDialogs,
  },
  {
    name: 'IHSG dialog',
    open: async (page) => {
      await page.getByTestId('status-bar').getByTestId('ihsg-button').click();
      await expect(page.getByRole('dialog')).toBeVisible();
      await settle(page, 800);
      return page.getByRole('dialog').last();
    },
    close: closeDialogs,
  },
  menuDialog('corporate action dialog', 'menu:agenda', 'ca-dialog'),
  menuDialog('midday activity dialog', 'menu:midday', 'midday-activity'),
  {
    name: 'order queue dialog',
    open: async (page) => {
      await page.getByTestId('widget-frame').first().getByTestId('book-bid-lot').first().click();
      await expect(page.getByRole('dialog')).toBeVisible();
      await settle(page, 800);
      return page.getByRole('dialog').last();
    },
    close: closeDialogs,
  },
];

// Every kind the Add Widget panel offers, each scanned alone on the canvas.
const KINDS = [
  'Fast Order', 'Order Buy/Sell', 'Order Book & Trade Book', 'Running Trade', 'Portfolio', 'Order List', 'Order Activity', 'History',
  'Trade Book', 'Simple Chart', 'Movers', 'Watchlist', 'Broker Summary', 'Sectors', 'Index', 'Special Boards', 'IHSG', 'Global Market',
  'Daily Trading Ideas', 'News', 'Research', 'Educational', 'Trend Meter',
];

for (const theme of ['light', 'dark'] as const) {
  test(`no critical or serious finding in the ${theme} theme`, async ({ page }) => {
    test.setTimeout(420_000);
    trackRequests(page);
    await page.addInitScript((t) => localStorage.setItem('theme', t), theme);
    await page.setViewportSize({ width: 1600, height: 900 });
    await page.goto(sim.baseUrl + '/');
    await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
    const failures: Finding[] = [];
    const palette: Finding[] = [];
    const record = (r: { failures: Finding[]; palette: Finding[] }) => {
      failures.push(...r.failures);
      palette.push(...r.palette);
    };
    record(await scan(page, 'sign-in', theme));
    await page.getByPlaceholder('Enter your username').fill(USER.username);
    await page.getByPlaceholder('Enter your password').fill(USER.password);
    await page.getByRole('button', { name: 'Login', exact: true }).click();
    await expect(page.getByTestId('main-layout')).toBeVisible();
    await settle(page, 1_500);
    record(await scan(page, 'workspace before the PIN', theme));

    await topBar(page).getByRole('button', { name: 'Start Trading' }).click();
    await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
    record(await scan(page, 'PIN dialog', theme));
    await page.waitForTimeout(300);
    await page.keyboard.type(USER.pin, { delay: 30 });
    await page.keyboard.press('Enter');
    await expect(topBar(page).getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 20_000 });

    for (const view of VIEWS) {
      await test.step(view.name, async () => {
        await closeDialogs(page);
        const within = await view.open(page);
        const started = Date.now();
        record(await scan(page, view.name, theme, within ?? undefined));
        if (process.env.A11Y_TRACE) console.log(`${theme} ${view.name}: scanned in ${Date.now() - started} ms`);
        await view.close?.(page);
      });
    }

    const frames = page.getByTestId('widget-frame');
    // The close button shows on the frame in front, or under the pointer.
    const closeFirst = async () => {
      await frames.first().getByTestId('widget-header').hover();
      await frames.first().getByRole('button', { name: 'Close widget' }).click();
    };
    while ((await frames.count()) > 0) await closeFirst();
    for (const kind of KINDS) {
      await test.step(`widget: ${kind}`, async () => {
        await topBar(page).getByTestId('add-widget-button').click();
        await page.getByTestId('add-widget-panel').getByTestId('add-widget-item').filter({ hasText: kind }).first().click();
        await expect(frames).toHaveCount(1);
        await settle(page, 1_200);
        record(await scan(page, `widget: ${kind}`, theme, frames.first()));
        await closeFirst();
        await expect(frames).toHaveCount(0);
      });
    }

    if (palette.length) {
      const places = [...new Set(palette.map((f) => `${f.view}: ${f.text.replace(/^.* :: /, '').replace(/\)\. Expected.*$/, ')')}`))];
      console.log(`Contrast below AA in the theme's own colours (${palette.length} elements):\n  ${places.join('\n  ')}`);
    }
    expect(failures.map((f) => `${f.view} | ${f.rule} (${f.impact}) | ${f.target} | ${f.text}`)).toEqual([]);
  });
}

/** The contrast ratio of an element's text against what lies under it, from the colours the browser draws. */
function textContrast(el: Locator): Promise<number> {
  return el.evaluate((node) => {
    const pen = document.createElement('canvas').getContext('2d', { willReadFrequently: true })!;
    const rgba = (css: string): number[] => {
      pen.clearRect(0, 0, 1, 1);
      pen.fillStyle = css;
      pen.fillRect(0, 0, 1, 1);
      const d = pen.getImageData(0, 0, 1, 1).data;
      return [d[0]!, d[1]!, d[2]!, d[3]! / 255];
    };
    const over = (top: number[], under: number[]) => [0, 1, 2].map((i) => top[i]! * top[3]! + under[i]! * (1 - top[3]!));
    const layers: number[][] = [];
    for (let n: Element | null = node; n; n = n.parentElement) {
      const c = rgba(getComputedStyle(n).backgroundColor);
      if (c[3]! > 0) layers.push(c);
      if (c[3]! >= 1) break;
    }
    let ground = [0, 0, 0];
    for (const layer of layers.reverse()) ground = over(layer, ground);
    const ink = over(rgba(getComputedStyle(node).color), ground);
    const lum = (c: number[]) =>
      c.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i]!, 0);
    const [a, b] = [lum(ink), lum(ground)].sort((x, y) => y - x);
    return (a! + 0.05) / (b! + 0.05);
  });
}

// The black theme's palette is greys made for fills; the shades we draw text in on its surfaces must read. The
// company window's header holds the stock's badges (a sector such as "Financials" among them).
test('the black theme: the company header and its badges read on their surfaces', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('theme', 'black'));
  await signIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
  const search = topBar(page).getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(CODE);
  await page.locator(`[data-stock-row="${CODE}"]`).first().click();
  const header = page.getByTestId('company-window').locator('header').first();
  await expect(header.locator('[data-badge="sector"]')).toHaveText('Financials');
  // The price's green is the palette's own, as given; no shade of ours misses the ratio.
  const { failures } = await scan(page, 'company header', 'black', header);
  expect(failures.filter((f) => f.rule === 'color-contrast').map((f) => f.text)).toEqual([]);
  // The scan leaves out colours it cannot read (oklch): the badges' text is measured as drawn.
  for (const badge of await header.locator('[data-badge]').all())
    expect(await textContrast(badge), (await badge.textContent()) ?? '').toBeGreaterThanOrEqual(4.5);
});
