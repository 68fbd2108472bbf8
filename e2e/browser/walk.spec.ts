// Robustness walk: signed in while sim garbles the back end's answers and stream frames, the test opens
// every page and dialog there is. Bad data may show an error toast or an error panel; it must never throw
// out of the page (an uncaught error or an unhandled rejection) or leave the window blank.
//
// New pages and dialogs join the walk as rows of STEPS. A crash the UI does not handle yet is listed once in
// KNOWN_FAILURES with what crashed and on which input; it is reported instead of failing the run.
import { expect, test, type Page } from '../support/test';
import { settle, trackRequests, viewCode } from '../support/settle';
import { MARKET_STATUS, routeAllToSim, signIn } from '../support/market';
import { DEFAULT_START_TIME, DEMO_USERS, routeSandboxUpdates, startSim, type GarbleScene, type Sim } from '../support/sim';
import { apiToken, seedWorkspace, type SeedWidget } from '../support/workspaces';
import { panelSections } from '../../ui/workspace/catalogue/panelSections';
import { centerOnWindow } from '../../ui/workspace/geometry';

const USER = DEMO_USERS.user;
const CODE = 'BKNU';

// The identity area stays whole, or the walk could not sign in and stay signed in; every other area garbles.
const GARBLED_PATHS = [
  '/catalog/*',
  '/trade-book/*',
  '/portfolio/*',
  '/workspace/*',
  '/automation/*',
  '/analytics/transaction/*',
  '/analytics/research/*',
  '/analytics/trend-meter/*',
  '/analytics/foreign/*',
];
const SCENES: { name: string; scene: GarbleScene }[] = [
  {
    name: 'fields inside well-formed answers and frames',
    scene: { seed: 101, answers: { paths: GARBLED_PATHS, mode: 'data', rate: 0.7 }, frames: { mode: 'fields', rate: 0.5 } },
  },
  {
    name: 'broken answers and frames',
    scene: { seed: 202, answers: { paths: GARBLED_PATHS, mode: 'envelope', rate: 0.5 }, frames: { mode: 'shape', rate: 0.5 } },
  },
  {
    // Well-formed answers and frames whose rows come twice: keyed lists must not break on the same key.
    name: 'repeated rows and keys',
    scene: { seed: 303, answers: { paths: [...GARBLED_PATHS, '/analytics/*'], mode: 'repeat', rate: 1 }, frames: { mode: 'repeat', rate: 0.5 } },
  },
];

interface Step {
  name: string;
  run: (page: Page) => Promise<void>;
  /** Reaches what it opens whatever the data: a step that cannot finish fails the walk (the walk lost its way). */
  required?: boolean;
  /** How many widget kinds it adds, each costing a loaded machine more than the one before. */
  kinds?: number;
}

const sideBar = (page: Page) => page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });
const topBar = (page: Page) => page.getByTestId('top-bar');

function sideBarPage(label: string): Step {
  return {
    name: `side bar: ${label}`,
    required: true,
    run: async (page) => {
      await sideBar(page).getByRole('button', { name: label }).click();
      await expect(sideBar(page).getByRole('button', { name: label })).toHaveAttribute('aria-current', 'page');
      // A page that needs a trading session asks for the PIN on arrival.
      await settle(page, 300);
      await closeDialogs(page);
    },
  };
}

/** Error toasts of garbled answers stand over the top bar's right group; they are closed before it is used. */
async function closeToasts(page: Page): Promise<void> {
  const close = page.locator('[role="alert"], [role="status"]').getByRole('button', { name: 'Close', exact: true });
  for (let i = 0; i < 12 && (await close.count()) > 0; i++) await close.first().click({ timeout: 1_000 }).catch(() => {});
}

async function closeDialogs(page: Page): Promise<void> {
  for (let i = 0; i < 4 && (await page.getByRole('dialog').count()) > 0; i++) await page.keyboard.press('Escape');
}

async function openCompanyWindow(page: Page, key: 'F2' | 'F4', code = CODE): Promise<void> {
  await page.keyboard.press(key);
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(code);
  await page.keyboard.press('Enter');
}

/** A dialog behind a button that stays disabled until its view is built; walked from then on. */
function dialogBehind(name: string, open: (page: Page) => Promise<import('@playwright/test').Locator>): Step {
  return {
    name,
    required: true,
    run: async (page) => {
      const button = await open(page);
      if (!(await button.isEnabled())) {
        await page.keyboard.press('Escape');
        return;
      }
      await button.click();
      // Without a trading session the withdrawal form asks for the PIN over its own dialog: two dialogs then.
      await expect(page.getByRole('dialog').first()).toBeVisible();
      await settle(page, 500);
      await closeDialogs(page);
    },
  };
}

const profileEntry = (label: string) =>
  dialogBehind(`profile menu: ${label}`, async (page) => {
    await page.getByRole('button', { name: 'Profile menu' }).click();
    return page.getByTestId('profile-menu').getByRole('button', { name: label });
  });

async function marketsPageWalk(page: Page): Promise<void> {
  const markets = page.getByTestId('markets-page');
  await expect(markets).toBeVisible();
  const tape = markets.getByTestId('multi-stock-running-trade');
  await tape.getByTestId('running-trade-filter').click();
  await tape.getByTestId('running-trade-filter-editor-search').fill('BK');
  await page.waitForTimeout(600);
  await page.locator('[data-search-popup] [data-stock-row]').first().click({ timeout: 1_000 }).catch(() => {});
  await page.keyboard.press('Escape');
  await markets.getByTestId('markets-movers-card').getByRole('tab', { name: 'Top Value' }).click();
  await markets.getByTestId('markets-ca-card').getByRole('tab', { name: 'Right Issue' }).click();
  await markets.getByTestId('top-broker-card').getByLabel('Market').selectOption('RG');
  await settle(page, 800);
  await markets.getByTestId('markets-global-card').getByRole('button', { name: 'Refresh' }).click();
  await settle(page, 400);
}

async function watchlistPageWalk(page: Page): Promise<void> {
  const wl = page.getByTestId('watchlist-page');
  await expect(wl).toBeVisible();
  for (const tab of ['Corp. Action', 'News', 'Financials', 'Profile', 'Chart']) {
    await wl.getByRole('tab', { name: tab, exact: true }).click().catch(() => {});
    await settle(page, 300);
  }
  await wl.getByTestId('collapsible-section').first().getByRole('button').first().click();
  await wl.getByTestId('watchlist-page-porto-toggle').click();
  await wl.getByTestId('watchlist-page-porto-toggle').click();
  await wl.getByRole('tab', { name: 'Order', exact: true }).click().catch(() => {});
  await wl.getByTestId('watchlist-page-buy').click();
  await settle(page, 500);
  await closeDialogs(page);
  await wl.getByTestId('watchlist-page-order').getByTestId('expand-tab').click();
  await wl.getByTestId('collapsible-section').first().getByRole('button').first().click();
}

const addWidgetButton = (page: Page) => topBar(page).getByTestId('add-widget-button');
const addWidgetPanel = (page: Page) => page.getByTestId('add-widget-panel');

/**
 * Opens the Add Widget panel from the top bar. The button's state tells whether the panel is open: a panel that
 * was just closed is still drawn while it plays its closing animation, so its looks cannot tell. A press that
 * the button did not take (one that reached the top bar as it was drawn again after the PIN) is pressed again.
 */
async function openAddWidget(page: Page): Promise<void> {
  const button = addWidgetButton(page);
  const panel = addWidgetPanel(page);
  await expect(panel).toBeHidden();
  for (let press = 1; ; press++) {
    // The button has taken a press by the time the click returns: one not shown open by then was lost.
    if ((await button.getAttribute('aria-expanded')) !== 'true') await button.click();
    try {
      await expect(button).toHaveAttribute('aria-expanded', 'true', { timeout: 2_000 });
      break;
    } catch (e) {
      if (press === 3) throw e;
    }
  }
  await expect(panel).toBeVisible();
}

// The kinds the panel offers (its Menu entries open dialogs, walked in steps of their own), added in two halves
// by two parts: every kind goes onto a workspace through the panel, and neither part draws them all at once.
const PANEL_KINDS = panelSections('', []).flatMap((section) => section.items).filter((item) => 'kind' in item.choice).length;
const FIRST_KINDS = { from: 0, to: Math.ceil(PANEL_KINDS / 2) };
const LATER_KINDS = { from: Math.ceil(PANEL_KINDS / 2), to: PANEL_KINDS };

/** After the PIN, so the order form draws too: the panel's search, then its kinds `from` to `to` onto the workspace. */
function addWidgetKinds({ from, to }: { from: number; to: number }): Step {
  return {
    name: from === 0 ? 'top bar: Add Widget panel, its search and the first widget kinds' : 'top bar: Add Widget panel and the later widget kinds',
    required: true,
    kinds: to - from,
    run: async (page) => {
      const panel = addWidgetPanel(page);
      await closeToasts(page);
      await openAddWidget(page);
      const kinds = panel.locator('[data-testid="add-widget-item"]:not([data-key^="menu:"])');
      await expect(kinds).toHaveCount(PANEL_KINDS);
      if (from === 0) {
        await panel.getByPlaceholder('Search widget...').fill('order');
        await expect(kinds.first()).toBeVisible();
      }
      await page.keyboard.press('Escape');
      for (let i = from; i < to; i++) {
        await closeToasts(page);
        await openAddWidget(page);
        await kinds.nth(i).click();
        await expect(addWidgetButton(page)).toHaveAttribute('aria-expanded', 'false');
        await settle(page, 400);
      }
      await settle(page, 800);
    },
  };
}

// Every page and dialog, in the order a user could reach them. "e-IPO" opens an outside site and is left out.
// The walk signs in on a workspace holding a watchlist widget (seeded before the garbling starts).
const watchlistWidget = (page: Page) => page.getByTestId('widget-frame').filter({ has: page.getByTestId('watchlist-widget') });

const STEPS: Step[] = [
  {
    name: 'watchlist widget: lists, name dialogs, delete question, sort menu, company editor',
    run: async (page) => {
      const widget = watchlistWidget(page);
      await widget.getByTestId('watchlist-selector').click();
      await page.getByTestId('watchlist-create').click();
      await expect(page.getByTestId('watchlist-name-dialog')).toBeVisible();
      await page.getByTestId('watchlist-name-input').fill('Walk');
      await page.getByTestId('watchlist-name-submit').click();
      await settle(page, 500);
      await closeDialogs(page);
      if (!(await page.getByTestId('watchlist-options').isVisible())) await widget.getByTestId('watchlist-selector').click();
      await widget.getByTestId('watchlist-option-edit').first().click();
      await expect(page.getByTestId('watchlist-name-dialog')).toBeVisible();
      await settle(page, 300);
      await closeDialogs(page);
      await widget.getByTestId('watchlist-option-delete').first().click();
      await page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete?' }).getByRole('button', { name: 'OK' }).click();
      await settle(page, 500);
      await page.mouse.click(900, 700);
      await widget.getByTestId('watchlist-sort').click();
      await page.getByTestId('watchlist-sort-option').nth(1).click();
      await page.getByTestId('watchlist-sort-option').nth(3).click();
      await settle(page, 700);
      await page.mouse.click(900, 700);
      await widget.getByTestId('watchlist-add').click();
      await widget.getByTestId('watchlist-editor-search').fill('B');
      await page.waitForTimeout(800);
      await page.locator('[data-search-popup] [data-stock-row]').first().click();
      await widget.getByTestId('watchlist-editor-search').press('Escape');
      await settle(page, 500);
      await widget.getByTestId('watchlist-row').first().hover();
      await widget.getByTestId('watchlist-row-delete').first().click();
      await settle(page, 500);
    },
  },
  ...['Workspace', 'Watchlist', 'Portfolio', 'Markets', 'Insights', 'Bonds'].map(sideBarPage),
  dialogBehind('side bar: Settings dialog', async (page) => sideBar(page).getByRole('button', { name: 'Settings' })),
  ...['My Profile', 'Withdrawal', 'Deposit', 'Settings'].map(profileEntry),
  {
    // "FAQs" opens an outside site and is left out.
    name: 'settings dialog: every page and the account sub-pages',
    required: true,
    run: async (page) => {
      await sideBar(page).getByRole('button', { name: 'Settings' }).click();
      const dialog = page.getByTestId('settings-dialog');
      const menu = dialog.getByTestId('settings-menu');
      const content = dialog.getByTestId('settings-page');
      await expect(content.getByTestId('account-page')).toBeVisible();
      for (const sub of ['Detail Account', 'Change Password', 'Change Trading PIN']) {
        await content.getByText(sub, { exact: true }).click();
        await settle(page, 500);
        await menu.getByRole('button', { name: 'Account' }).click();
        await expect(content.getByTestId('account-page')).toBeVisible();
      }
      for (const entry of ['General', 'Trading Preferences', 'Contact Us', 'About']) {
        await menu.getByRole('button', { name: entry }).click();
        await expect(menu.getByRole('button', { name: entry })).toHaveAttribute('aria-current', 'page');
        await settle(page, 400);
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'settings dialog: About, its disclaimer and back',
    required: true,
    run: async (page) => {
      await sideBar(page).getByRole('button', { name: 'Settings' }).click();
      const dialog = page.getByTestId('settings-dialog');
      await dialog.getByTestId('settings-menu').getByRole('button', { name: 'About' }).click();
      await expect(dialog.getByTestId('about-page')).toBeVisible();
      await dialog.getByTestId('about-page').getByText('Disclaimer', { exact: true }).click();
      await expect(dialog.getByTestId('disclaimer-page')).toBeVisible();
      await dialog.getByTestId('about-settings-page').getByRole('button', { name: 'Back' }).click();
      await expect(dialog.getByTestId('about-page')).toBeVisible();
      await closeDialogs(page);
    },
  },
  {
    // The browser build's update dialog: a newer published page, offered after a reload and taken.
    name: 'update dialog: a newer published version, reloaded',
    required: true,
    run: async (page) => {
      await closeDialogs(page);
      await sim.publishUpdate({ version: '1.9.0', notes: '# Walk\nA release' });
      await page.evaluate(() => localStorage.setItem('app-version', '1.0.0'));
      await page.reload();
      const update = page.getByRole('dialog').filter({ hasText: 'Release of Vantrel' });
      await expect(update).toBeVisible({ timeout: 15_000 });
      await settle(page, 300);
      await update.getByRole('button', { name: 'Reload' }).click();
      await expect(page.getByTestId('main-layout')).toBeVisible({ timeout: 15_000 });
    },
  },
  {
    name: 'top bar: company search',
    run: async (page) => {
      const search = topBar(page).getByPlaceholder('Search symbols');
      await search.click();
      await search.fill('B');
      await page.waitForTimeout(600);
      await search.fill('BK');
      await page.waitForTimeout(600);
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'profile menu',
    required: true,
    run: async (page) => {
      await page.getByRole('button', { name: 'Profile menu' }).click();
      await expect(page.getByTestId('profile-menu')).toBeVisible();
      await settle(page, 500);
      await page.keyboard.press('Escape');
      await page.mouse.click(700, 500);
    },
  },
  {
    name: 'profile menu: Portfolio',
    run: async (page) => {
      await page.getByRole('button', { name: 'Profile menu' }).click();
      await page.getByTestId('profile-menu').getByRole('button', { name: 'Portfolio' }).click();
      // Without a trading session the page asks for the PIN on arrival, which a loaded machine draws late: the
      // question is waited for before it is closed, or it would stand over the next step.
      await page.getByRole('dialog').first().waitFor({ timeout: 10_000 }).catch(() => {});
      await closeDialogs(page);
    },
  },
  {
    // Reached from the portfolio page: choosing a workspace goes back to "/" first.
    name: 'top bar: workspace picker, Save and the name form',
    required: true,
    run: async (page) => {
      await topBar(page).getByTestId('workspace-picker-button').click();
      await expect(page.getByTestId('workspace-picker')).toBeVisible();
      await settle(page, 300);
      await page.getByTestId('blank-space-card').click();
      await expect(page.getByTestId('workspace-picker')).toBeHidden();
      await topBar(page).getByTestId('workspace-save').click();
      await settle(page, 500);
      await topBar(page).getByTestId('workspace-picker-button').click();
      await page.getByRole('button', { name: 'Edit workspace', exact: true }).first().click();
      await expect(page.getByTestId('workspace-meta-form')).toBeVisible();
      await settle(page, 300);
      await closeDialogs(page);
    },
  },
  {
    name: 'status bar: IHSG dialog and a ticker item',
    run: async (page) => {
      await closeDialogs(page);
      const bar = page.getByTestId('status-bar');
      await bar.getByTestId('ihsg-button').click();
      await settle(page, 800);
      await closeDialogs(page);
      await bar.getByTestId('ticker-item').first().click({ timeout: 2_000 }).catch(() => {});
      await settle(page, 500);
      await closeDialogs(page);
    },
  },
  {
    name: 'PIN dialog',
    required: true,
    run: async (page) => {
      await topBar(page).getByRole('button', { name: 'Start Trading' }).click();
      await expect(page.getByRole('dialog')).toBeVisible();
      // The dialog frame shows before its view has loaded; keys typed then would be lost.
      await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
      await page.keyboard.type(USER.pin);
      await page.keyboard.press('Enter');
      await expect(topBar(page).getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 10_000 });
    },
  },
  {
    name: 'profile menu: cash dialog, its deposit methods, the withdrawal form and every history tab',
    required: true,
    run: async (page) => {
      await closeToasts(page);
      await page.getByRole('button', { name: 'Profile menu' }).click();
      await page.getByTestId('profile-menu').getByRole('button', { name: 'Deposit' }).click();
      const modal = page.getByTestId('cash-modal');
      await expect(modal).toBeVisible();
      await settle(page, 500);
      const method = modal.getByTestId('deposit-method').first();
      if (await method.isVisible().catch(() => false)) await method.getByRole('button').click();
      await modal.getByRole('tab', { name: 'Withdrawal' }).click();
      // With broken answers the form may stand in an error view instead.
      const amount = modal.getByRole('spinbutton', { name: 'Amount' });
      await settle(page, 300);
      if (await amount.isVisible().catch(() => false)) await amount.fill('10000');
      for (const tab of ['Deposit', 'Withdraw', 'All']) {
        await modal.getByTestId('cash-history').getByRole('tab', { name: tab }).click();
        await settle(page, 300);
      }
      await closeDialogs(page);
    },
  },
  addWidgetKinds(FIRST_KINDS),
  addWidgetKinds(LATER_KINDS),
  {
    name: 'market overview: a special board and a sector with their stocks',
    run: async (page) => {
      const add = async (label: string) => {
        await closeToasts(page);
        await openAddWidget(page);
        await page.getByTestId('add-widget-panel').getByRole('button', { name: label, exact: true }).click();
        return page.getByTestId('widget-frame').last();
      };
      const boards = await add('Special Boards');
      await boards.getByRole('button', { name: 'UMA', exact: true }).click();
      await expect(page.getByTestId('board-stocks-dialog')).toBeVisible();
      await settle(page, 700);
      await closeDialogs(page);
      const sectors = await add('Sectors');
      await sectors.getByTestId('sector-row').first().click();
      await expect(page.getByTestId('board-stocks-dialog')).toBeVisible();
      await settle(page, 700);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Broker Activity, its broker search and filters',
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').getByTestId('add-widget-item').filter({ hasText: 'Broker Activity' }).first().click();
      const dialog = page.getByTestId('broker-activity');
      await expect(dialog).toBeVisible();
      await settle(page, 800);
      const selector = dialog.getByTestId('broker-selector');
      if (await selector.isEnabled()) {
        await selector.click();
        await dialog.getByPlaceholder('Search').fill('a');
        await page.waitForTimeout(600);
        await page.locator('[data-search-popup] [data-testid="broker-option"]').first().click();
      }
      const card = page.getByRole('dialog').filter({ has: dialog });
      await card.getByLabel('Market').selectOption('');
      await card.getByLabel('Investor').selectOption('A');
      await card.getByLabel('Net').uncheck();
      await settle(page, 800);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Corporate Action dialog, its months, kinds and days',
    run: async (page) => {
      await closeDialogs(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').locator('[data-key="menu:agenda"]').click();
      const dialog = page.getByTestId('ca-dialog');
      await expect(dialog).toBeVisible();
      await settle(page, 400);
      await dialog.getByRole('button', { name: 'Next month' }).click();
      await settle(page, 400);
      for (const kind of ['Dividend', 'Right Issue', 'RUPS']) {
        await dialog.getByTestId('ca-categories').getByRole('button', { name: kind, exact: true }).click();
        await settle(page, 400);
      }
      await dialog.getByTestId('ca-day').nth(20).click();
      await settle(page, 400);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Financials in the company window, every statement and both granularities',
    run: async (page) => {
      await closeDialogs(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').locator('[data-key="menu:financial"]').click();
      const win = page.getByTestId('company-window');
      await expect(win).toBeVisible();
      await win.getByRole('textbox', { name: 'Stock code' }).fill(CODE);
      await page.keyboard.press('Enter');
      const panel = win.getByTestId('financials-panel');
      for (const tab of ['Income Statement', 'Balance Sheet', 'Cash Flow', 'Financial Ratio', 'Market Info']) {
        await panel.getByRole('tab', { name: tab, exact: true }).click();
        await settle(page, 300);
      }
      await panel.getByTestId('financials-granularity').selectOption('quarterly');
      await settle(page, 400);
      const retry = panel.getByRole('button', { name: 'Try Again' });
      if (await retry.isVisible().catch(() => false)) await retry.click();
      await settle(page, 300);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Top Brokers and a broker from the ranking',
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').getByTestId('add-widget-item').filter({ hasText: 'Top Brokers' }).first().click();
      const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('top-brokers') });
      await expect(dialog).toBeVisible();
      await dialog.getByLabel('Market').selectOption('NG');
      await settle(page, 800);
      await dialog.getByTestId('broker-code').first().click();
      await settle(page, 800);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Midday Activity, both forms and a later page',
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').locator('[data-key="menu:midday"]').click();
      const dialog = page.getByTestId('midday-activity');
      await expect(dialog).toBeVisible();
      await settle(page, 600);
      await dialog.getByRole('button', { name: 'Expand' }).click();
      await settle(page, 400);
      await page.getByTestId('midday-row').last().scrollIntoViewIfNeeded({ timeout: 1_000 }).catch(() => {});
      await dialog.getByRole('button', { name: 'Compact' }).click();
      await settle(page, 400);
      await closeDialogs(page);
    },
  },
  {
    name: 'trend meter widget: tabs, search, the legend',
    run: async (page) => {
      await closeDialogs(page);
      const list = page.getByTestId('trend-meter-list').first();
      for (const tab of ['Bullish', 'Bearish', 'All']) {
        await list.getByRole('tab', { name: tab, exact: true }).click();
        await settle(page, 400);
      }
      await list.getByPlaceholder('Search').fill('an');
      await page.waitForTimeout(800);
      await list.getByPlaceholder('Search').fill('');
      const frame = page.getByTestId('widget-frame').filter({ has: list });
      await frame.getByRole('button', { name: 'Trend Meter Indicators' }).click();
      await expect(page.getByTestId('trend-legend')).toBeVisible();
      await closeDialogs(page);
    },
  },
  {
    name: 'insights page: tabs, sections, the side panel, a typed code',
    run: async (page) => {
      await closeDialogs(page);
      await sideBar(page).getByRole('button', { name: 'Insights' }).click();
      const insights = page.getByTestId('insights-page');
      await expect(insights).toBeVisible();
      await insights.getByRole('tab', { name: 'Research', exact: true }).click();
      await insights.getByRole('tab', { name: 'Corp. Action', exact: true }).click();
      await settle(page, 400);
      await insights.getByRole('tab', { name: 'News', exact: true }).click();
      await insights.getByRole('tab', { name: 'Financial', exact: true }).click();
      await insights.getByRole('button', { name: 'Broker Summary' }).click();
      await insights.getByRole('button', { name: 'Broker Summary' }).click();
      await insights.getByTestId('watchlist-expand').click();
      await settle(page, 400);
      await insights.getByTestId('side-panel-toggle').click();
      const search = topBar(page).getByPlaceholder('Search symbols');
      await search.click();
      await page.keyboard.type(CODE);
      await page.waitForTimeout(600);
      await page.keyboard.press('Enter');
      await settle(page, 800);
      await closeDialogs(page);
    },
  },
  {
    name: 'bonds page: the framed site and a theme change',
    run: async (page) => {
      await closeDialogs(page);
      await sideBar(page).getByRole('button', { name: 'Bonds' }).click();
      await settle(page, 800);
      await sideBar(page).getByRole('button', { name: 'Settings' }).click();
      const dialog = page.getByTestId('settings-dialog');
      await dialog.getByTestId('settings-menu').getByRole('button', { name: 'General' }).click();
      const theme = dialog.getByRole('combobox', { name: 'Theme' });
      await theme.selectOption('light');
      await settle(page, 500);
      await theme.selectOption('dark');
      await settle(page, 500);
      await closeDialogs(page);
    },
  },
  {
    name: 'Add Widget menu: Top Stocks, every tab of the day and a date range',
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await openAddWidget(page);
      await page.getByTestId('add-widget-panel').getByTestId('add-widget-item').filter({ hasText: 'Top Stocks' }).first().click();
      const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('top-stocks') });
      await expect(dialog).toBeVisible();
      for (const tab of ['Gross', 'Total', 'Net']) {
        await dialog.getByRole('tab', { name: tab, exact: true }).click();
        await settle(page, 400);
      }
      await dialog.getByLabel('Mode').selectOption('history');
      await dialog.getByLabel('Market').selectOption('');
      await settle(page, 800);
      await dialog.getByTestId('top-stock-code').first().click({ timeout: 1_000 }).catch(() => {});
      await settle(page, 500);
      await closeDialogs(page);
    },
  },
  {
    name: 'markets page: running trade editor, movers, corporate action kinds, top broker boards',
    run: async (page) => {
      await closeDialogs(page);
      await sideBar(page).getByRole('button', { name: 'Markets' }).click();
      try {
        await marketsPageWalk(page);
      } finally {
        await closeDialogs(page);
        await sideBar(page).getByRole('button', { name: 'Workspace' }).click();
      }
    },
  },
  {
    name: 'watchlist page: sections, tabs, bottom panel, order panel',
    run: async (page) => {
      await closeDialogs(page);
      await sideBar(page).getByRole('button', { name: 'Watchlist' }).click();
      try {
        await watchlistPageWalk(page);
      } finally {
        await closeDialogs(page);
        await sideBar(page).getByRole('button', { name: 'Workspace' }).click();
      }
    },
  },
  {
    name: 'company window: corporate actions by kind',
    run: async (page) => {
      await closeDialogs(page);
      await openCompanyWindow(page, 'F2', 'NSRA');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Corp. Action', exact: true }).click();
      for (const kind of ['Dividend', 'Right Issue', 'All']) {
        await win.getByTestId('ca-list').getByRole('button', { name: kind, exact: true }).click();
        await settle(page, 400);
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'news widget: search, an item and its dialog; company window: news cards and detail',
    run: async (page) => {
      await closeDialogs(page);
      const widget = page.getByTestId('news-element').first();
      await widget.getByTestId('news-search').fill('analis');
      await page.waitForTimeout(500);
      const row = widget.getByTestId('news-item').first();
      if (await row.isVisible().catch(() => false)) {
        await row.click();
        await settle(page, 600);
        await closeDialogs(page);
      }
      await widget.getByTestId('news-search').fill('');
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'News', exact: true }).click();
      await settle(page, 500);
      const card = win.getByTestId('company-news-card').filter({ hasText: 'Analis' }).first();
      if (await card.isVisible().catch(() => false)) {
        await card.click();
        await settle(page, 500);
        await win.getByRole('button', { name: 'Back' }).click().catch(() => {});
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'trading ideas widget: both lists, an analysis, the disclaimer',
    run: async (page) => {
      await closeDialogs(page);
      const list = page.getByTestId('trading-idea-list').first();
      await list.getByRole('tab', { name: 'History' }).click();
      await settle(page, 600);
      await list.getByRole('button', { name: /Read Analysis/ }).first().click({ timeout: 1_000 }).catch(() => {});
      await list.getByRole('tab', { name: 'Active' }).click();
      await settle(page, 600);
      await page.getByTestId('trading-idea-element').first().locator('..').locator('..').getByRole('button', { name: 'Reload' }).first().click({ timeout: 1_000 }).catch(() => {});
      await settle(page, 400);
    },
  },
  {
    name: 'research widget: a tab, a search, a post and its report; education widget: its tabs, a category, a video, an article',
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      const research = page.getByTestId('research-element').first();
      await research.getByRole('tab').nth(1).click({ timeout: 2_000 }).catch(() => {});
      await research.getByTestId('research-search').fill('ANTM');
      await page.waitForTimeout(800);
      await research.getByTestId('research-search').fill('');
      await page.waitForTimeout(800);
      const post = research.getByTestId('research-post').first();
      if (await post.isVisible().catch(() => false)) {
        await post.click();
        await settle(page, 600);
        const pdf = research.getByTestId('research-pdf-button');
        if (await pdf.isEnabled().catch(() => false)) {
          await pdf.click();
          await settle(page, 600);
          await closeDialogs(page);
        }
        await research.getByRole('button', { name: 'Back' }).click({ timeout: 1_000 }).catch(() => {});
      }
      await closeToasts(page);
      const education = page.getByTestId('education-element').first();
      for (const tab of ['Video', 'Events & Classes', 'Article']) {
        await education.getByRole('tab', { name: tab, exact: true }).click();
        await settle(page, 600);
        await education.getByTestId('education-category').first().click({ timeout: 1_000 }).catch(() => {});
        await settle(page, 400);
        if (tab === 'Video') {
          await education.getByTestId('education-video').first().click({ timeout: 1_000 }).catch(() => {});
          await settle(page, 600);
          await closeDialogs(page);
        }
      }
      const article = education.getByTestId('research-post').first();
      if (await article.isVisible().catch(() => false)) {
        await article.click();
        await settle(page, 600);
        await education.getByRole('button', { name: 'Back' }).click({ timeout: 1_000 }).catch(() => {});
      }
    },
  },
  {
    name: 'company window: market tab',
    required: true,
    run: async (page) => {
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Market', exact: true }).click();
      await settle(page, 800);
      // The levels' disclaimer and a broker of the summary.
      await win.getByTestId('pivot-panel').getByRole('button', { name: 'Disclaimer' }).click({ timeout: 2_000 }).catch(() => {});
      await settle(page, 400);
      if (await page.getByTestId('research-disclaimer').isVisible().catch(() => false)) await page.keyboard.press('Escape');
      await win.getByTestId('broker-summary').getByTestId('broker-code').first().click({ timeout: 2_000 }).catch(() => {});
      await settle(page, 600);
      if (await page.getByTestId('broker-activity').isVisible().catch(() => false)) await page.keyboard.press('Escape');
    },
  },
  {
    name: 'company window: special notations dialog',
    run: async (page) => {
      await closeDialogs(page);
      // A stock with two notations; garbled records may leave its badge out.
      await openCompanyWindow(page, 'F2', 'WNDU');
      const badge = page.getByTestId('company-window').getByTestId('company-badges').locator('button[data-badge="notation"]');
      await badge.click();
      await expect(page.getByTestId('special-notations')).toBeVisible();
      await settle(page, 500);
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'company window: order tab and order confirmation',
    run: async (page) => {
      await closeDialogs(page);
      await openCompanyWindow(page, 'F4');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const send = win.getByTestId('order-send');
      // Garbled data may leave nothing to send; the confirmation is walked whenever the form allows it.
      if (!(await send.isVisible().catch(() => false)) || !(await send.isEnabled().catch(() => false))) {
        test.info().annotations.push({ type: 'order confirmation not reached', description: 'the form had nothing to send' });
        return;
      }
      await send.click();
      const confirm = page.getByTestId('order-confirm');
      if (await confirm.isVisible({ timeout: 3_000 }).catch(() => false)) {
        await confirm.getByTestId('confirm-send').click();
        await settle(page, 800);
      } else {
        test.info().annotations.push({ type: 'order confirmation not reached', description: 'no confirmation opened' });
      }
    },
  },
  {
    name: 'company window: quantity shortcut chips, chooser and editor',
    run: async (page) => {
      const win = page.getByTestId('company-window');
      await closeDialogs(page);
      if (!(await win.isVisible().catch(() => false))) await openCompanyWindow(page, 'F2');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const bar = win.getByTestId('quantity-shortcuts');
      await bar.getByTestId('shortcut-chip').first().click();
      await bar.getByRole('button', { name: 'Choose quantity shortcuts' }).click();
      await expect(page.getByTestId('shortcut-chooser')).toBeVisible();
      await page.getByTestId('shortcut-create').click();
      await expect(page.getByTestId('shortcut-editor')).toBeVisible();
      await page.getByTestId('shortcut-name-input').fill('Walk');
      await page.getByTestId('shortcut-submit').click();
      await settle(page, 500);
      await closeDialogs(page);
    },
  },
  {
    name: 'company window: order list and withdrawal confirmation',
    run: async (page) => {
      const win = page.getByTestId('company-window');
      await closeDialogs(page);
      if (!(await win.isVisible().catch(() => false))) await openCompanyWindow(page, 'F2');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const list = win.getByTestId('order-list');
      await expect(list).toBeVisible();
      await list.getByRole('textbox', { name: 'Search orders' }).fill('BK');
      await list.getByRole('combobox', { name: 'Status' }).selectOption('OPEN');
      await settle(page, 700);
      await list.getByRole('combobox', { name: 'Status' }).selectOption('');
      await list.getByRole('textbox', { name: 'Search orders' }).fill('');
      await page.waitForTimeout(700);
      const wdAll = list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd All' });
      // Garbled data may leave no order in progress; the confirmation is walked whenever there is one.
      if (!(await wdAll.isEnabled().catch(() => false))) {
        test.info().annotations.push({ type: 'withdrawal confirmation not reached', description: 'no order in progress' });
        return;
      }
      await wdAll.click();
      const confirm = page.getByTestId('cancel-order-confirm');
      if (await confirm.isVisible({ timeout: 3_000 }).catch(() => false)) {
        await settle(page, 500);
        await confirm.getByRole('button', { name: 'Close', exact: true }).click();
      }
    },
  },
  {
    name: 'company window: order detail from a row and from its menu',
    run: async (page) => {
      const win = page.getByTestId('company-window');
      await closeDialogs(page);
      if (!(await win.isVisible().catch(() => false))) await openCompanyWindow(page, 'F2');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const row = win.getByTestId('order-list').getByTestId('order-row').first();
      // Garbled data may leave no order; the detail is walked whenever there is one.
      if (!(await row.isVisible().catch(() => false))) {
        test.info().annotations.push({ type: 'order detail not reached', description: 'no order shown' });
        return;
      }
      await row.click();
      await expect(page.getByTestId('order-detail')).toBeVisible();
      await settle(page, 600);
      await page.keyboard.press('Escape');
      await row.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Order Detail' }).click();
      await settle(page, 300);
      await closeDialogs(page);
    },
  },
  {
    name: 'company window: portfolio card and Portfolio Detail',
    run: async (page) => {
      const win = page.getByTestId('company-window');
      await closeDialogs(page);
      await openCompanyWindow(page, 'F2');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const card = win.getByTestId('company-portfolio-card');
      await card.getByRole('tab', { name: 'Portfolio' }).click();
      await expect(card.getByTestId('portfolio-summary')).toBeVisible();
      await settle(page, 700);
      const row = card.getByTestId('position-row').first();
      // Garbled data may leave no position; the detail is walked whenever there is one.
      if (!(await row.isVisible().catch(() => false))) {
        test.info().annotations.push({ type: 'portfolio detail not reached', description: 'no position shown' });
        return;
      }
      await row.click();
      await expect(page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' })).toBeVisible();
      await settle(page, 700);
      await page.keyboard.press('Escape');
      await row.click({ button: 'right' });
      await settle(page, 300);
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'position detail of a right: the exercise form and its confirmation',
    run: async (page) => {
      await closeDialogs(page);
      await sim.control('POST', '/portfolio/account', { username: USER.username, positions: { 'BKNU-R': 1500 } });
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Order', exact: true }).click();
      const card = win.getByTestId('company-portfolio-card');
      await card.getByRole('tab', { name: 'Portfolio' }).click();
      const row = card.locator('[data-testid="position-row"][data-code="BKNU-R"]');
      // Garbled data may leave the right out; the form is walked whenever it is shown.
      if (!(await row.isVisible().catch(() => false))) {
        test.info().annotations.push({ type: 'exercise form not reached', description: 'no right shown' });
        return;
      }
      await row.click();
      await page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' }).getByRole('button', { name: 'Exercise' }).click();
      const form = page.getByTestId('exercise-form');
      await expect(form).toBeVisible();
      await settle(page, 700);
      await form.getByRole('button', { name: 'Info Period' }).click();
      const exercise = form.getByRole('button', { name: 'Exercise' });
      if (await exercise.isEnabled().catch(() => false)) {
        await exercise.click();
        await settle(page, 500);
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'portfolio page: drawers, financial terms, history views and done orders',
    required: true,
    run: async (page) => {
      await closeDialogs(page);
      await sideBar(page).getByRole('button', { name: 'Portfolio' }).click();
      const view = page.getByTestId('portfolio-page');
      await expect(view).toBeVisible();
      await view.getByTestId('financial-terms-button').click();
      await expect(page.getByRole('dialog').filter({ hasText: 'Financial Terms Overview' })).toBeVisible();
      await closeDialogs(page);
      await view.getByTestId('hide-amount').click();
      await view.getByTestId('hide-amount').click();
      const orders = view.locator('[data-testid="side-drawer"][data-side="right"]');
      await orders.getByRole('tab', { name: 'History' }).click();
      const history = orders.getByTestId('history-panel');
      await history.getByTestId('realized-period').selectOption('custom');
      await settle(page, 500);
      await history.getByTestId('realized-group').first().click({ timeout: 1_000 }).catch(() => {});
      await history.getByRole('tab', { name: 'All' }).click();
      await settle(page, 500);
      await closeToasts(page);
      await history.getByTestId('ledger-show').click({ timeout: 2_000 }).catch(() => {});
      await view.getByTestId('done-orders').getByTestId('done-mode').selectOption('realized');
      await view.getByTestId('done-orders').getByTestId('done-row').first().click({ timeout: 1_000 }).catch(() => {});
      await settle(page, 500);
      await closeDialogs(page);
      for (const side of ['left', 'right']) {
        await view.locator(`[data-testid="side-drawer"][data-side="${side}"]`).getByTestId('side-drawer-fold').click();
        await view.locator(`[data-testid="side-drawer"][data-side="${side}"]`).click();
      }
      await closeToasts(page);
    },
  },
  {
    name: 'company window: every tab',
    required: true,
    run: async (page) => {
      await closeDialogs(page);
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      for (const tab of await win.getByRole('tablist').first().getByRole('tab').all()) {
        if (!(await tab.isEnabled())) continue;
        await tab.click();
        await settle(page, 800);
        // The trade-book panel's own views, where the tab has one.
        const panel = win.getByTestId('trade-book-panel').first();
        if (await panel.isVisible().catch(() => false)) {
          for (const view of ['Time', 'Price', 'Chart']) {
            await panel.getByRole('tab', { name: view, exact: true }).click();
            await settle(page, 400);
          }
        }
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'automated-order dialog: every form and list tab, the confirmation, the withdrawal dialog, the trigger help',
    required: true,
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await topBar(page).getByRole('button', { name: /Auto\s*Order/ }).click();
      const dialog = page.getByTestId('automated-order-modal');
      await expect(dialog).toBeVisible();
      const code = dialog.getByRole('textbox', { name: 'Stock code' });
      if (await code.isVisible().catch(() => false)) {
        await code.fill(CODE);
        await code.press('Enter');
      }
      await settle(page, 600);
      for (const tab of ['Trailing Stop', 'Stop Loss', 'Conditional Order']) {
        await dialog.getByRole('tab', { name: tab, exact: true }).click().catch(() => {});
        await settle(page, 300);
        const form = dialog.getByTestId('automation-form');
        const lot = form.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
        if (await lot.isVisible().catch(() => false)) await lot.fill('1');
        const help = form.getByRole('button', { name: 'Info Trigger Condition' });
        if (await help.isVisible().catch(() => false)) {
          await help.click();
          await settle(page, 200);
          await page.keyboard.press('Escape');
        }
        const action = form.getByTestId('automation-action');
        if (await action.isEnabled().catch(() => false)) {
          await action.click();
          await expect(page.getByTestId('automation-confirm')).toBeVisible();
          await settle(page, 300);
          await page.keyboard.press('Escape');
        }
        for (const list of ['Order History', 'Portfolio', 'Order Active']) {
          await dialog.getByRole('tab', { name: list, exact: true }).click().catch(() => {});
          await settle(page, 300);
        }
        const all = dialog.getByRole('button', { name: 'Withdraw All' });
        if (await all.isVisible().catch(() => false)) {
          await all.click();
          await expect(page.getByTestId('withdraw-automation-message')).toBeVisible();
          await page.keyboard.press('Escape');
        }
        const more = dialog.getByTestId('automation-row').getByRole('button', { name: 'More' }).first();
        if (await more.isVisible().catch(() => false)) {
          await more.click();
          await page.getByRole('menuitem', { name: 'Withdraw' }).click();
          await settle(page, 300);
          await page.keyboard.press('Escape');
          // Amend loads the row into the form above, whatever its fields hold.
          await more.click();
          await page.getByRole('menuitem', { name: 'Amend' }).click();
          // A row of another stock (a garbled code) has that stock looked up before the form takes the row,
          // which a loaded machine may take longer than an assertion's wait for: the step's own wait instead.
          await expect(form.getByTestId('automation-action')).toHaveText('Amend', { timeout: 20_000 });
          if (process.env.WALK_TRACE) console.log(`walk: amended a ${tab} row`);
          await settle(page, 300);
        }
      }
      await closeDialogs(page);
    },
  },
  {
    name: 'company window: order queue, speed order and price menu from the book',
    run: async (page) => {
      await closeDialogs(page);
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Market', exact: true }).click();
      const row = win.getByTestId('book-row').first();
      // Garbled data may leave the book empty; the dialogs are walked whenever it has a row.
      if (!(await row.isVisible({ timeout: 3_000 }).catch(() => false))) {
        test.info().annotations.push({ type: 'order queue not reached', description: 'the book had no row' });
        return;
      }
      await row.locator('button').nth(1).click();
      if (await page.getByTestId('order-queue').isVisible({ timeout: 3_000 }).catch(() => false)) {
        await settle(page, 700);
        await page.getByTestId('order-queue').getByRole('button', { name: 'Close' }).click();
      }
      const price = row.locator('button.font-semibold').first();
      if (await price.isVisible().catch(() => false)) {
        await price.dblclick();
        await settle(page, 700);
        await page.mouse.click(5, 5);
        await price.click({ button: 'right' });
        await settle(page, 300);
        await page.keyboard.press('Escape');
      }
    },
  },
  {
    name: 'company window: fast order tab, its ladder and order queue',
    run: async (page) => {
      await closeDialogs(page);
      await openCompanyWindow(page, 'F2');
      const win = page.getByTestId('company-window');
      await win.getByRole('tab', { name: 'Fast Order', exact: true }).click();
      await expect(win.getByTestId('company-fast-tab')).toBeVisible();
      await settle(page, 700);
      const lots = win.getByTestId('ladder-bid-lot').filter({ hasText: /\d/ }).first();
      if (!(await lots.isVisible({ timeout: 3_000 }).catch(() => false))) {
        test.info().annotations.push({ type: 'order queue from the ladder not reached', description: 'no bid in the ladder' });
        return;
      }
      await lots.click();
      if (await page.getByTestId('order-queue').isVisible({ timeout: 3_000 }).catch(() => false)) {
        await settle(page, 700);
        await page.getByTestId('order-queue').getByRole('button', { name: 'Close' }).click();
      }
      await win.getByTestId('ladder-buy').first().click();
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'logout trading confirmation',
    required: true,
    run: async (page) => {
      await closeDialogs(page);
      await closeToasts(page);
      await topBar(page).getByRole('button', { name: 'Logout trading' }).click();
      const confirm = page.getByRole('dialog').filter({ hasText: 'Are you sure want to logout trading?' });
      await confirm.getByRole('button', { name: 'OK' }).click();
      await expect(topBar(page).getByRole('button', { name: 'Start Trading' })).toBeVisible();
    },
  },
];

// Crashes on garbled data that the UI does not handle yet, by what the page throws. Which step sees one
// depends on when the store behind it loads, so they are matched by the error, not by the step. Each is
// reported on the test instead of failing it; take a row out once the UI handles that input.
const KNOWN_FAILURES: { error: RegExp; where: string; input: string; scene?: string; step?: string }[] = [];

let sim: Sim;

// Each half on a worker of its own, each with its own sim.
test.describe.configure({ mode: 'parallel' });

test.beforeAll(async () => {
  // The market moves only when stepped, in the first session: prices, books and trades flow during the walk.
  sim = await startSim({ port: 0, updatePort: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
});

test.afterAll(async () => {
  await sim?.stop();
});

// An active conditional order of the walk's stock, so the automated-order list has a row to withdraw and amend.
// Its trigger lies below the lowest price a stock trades at, so it never fires.
async function seedAutomatedOrder(): Promise<void> {
  const headers = { 'Content-Type': 'application/json', 'X-HEADER': 't' };
  const trade = await fetch(`${sim.baseUrl}/api/identity/trade/login`, {
    method: 'POST',
    headers: { ...headers, Authorization: `Bearer ${await apiToken(sim, USER)}` },
    body: JSON.stringify({ pin: USER.pin }),
  });
  const token = (await trade.json()).data.token.accessToken as string;
  const expireDate = new Date(Date.parse(DEFAULT_START_TIME) + 7 * 86_400_000).toISOString().slice(0, 10);
  const answer = await fetch(`${sim.baseUrl}/api/automation/conditionalOrder`, {
    method: 'POST',
    headers: { ...headers, Authorization: `Bearer ${token}` },
    body: JSON.stringify({
      id: '', code: CODE, transactionType: 'BUY', triggerCondition: 'LESS_THAN', triggerPriceStart: 50, triggerPriceEnd: 0,
      executeVolume: 1, executePriceMode: 'LAST_PRICE', customExecutePrice: 0, expireDate,
    }),
  });
  expect(answer.status, (await answer.json()).message).toBe(200);
}

async function watchErrors(page: Page): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(`uncaught: ${(e.stack ?? e.message).split('\n').slice(0, 4).join(' | ')}`));
  await page.exposeFunction('__walkRejected', (text: string) => errors.push(`unhandled rejection: ${text}`));
  await page.addInitScript(() => {
    window.addEventListener('unhandledrejection', (e) => {
      const r = e.reason as { stack?: string } | undefined;
      void (window as unknown as { __walkRejected: (t: string) => void }).__walkRejected(String(r?.stack ?? e.reason));
    });
  });
  return errors;
}

// The walk in parts, each a test of its own signed in afresh with its own budget, so the parts run side by side
// and a slow machine spends a part's budget on that part alone. A part starts with the steps that make the state
// its own steps walk through (trading unlocked, every widget kind on the workspace), as the whole walk would
// have done before reaching them; the workspace holding every kind is seeded and picked rather than built
// through the Add Widget panel again (that panel walk is a part of its own).
const stepNamed = (name: string): Step => {
  const step = STEPS.find((s) => s.name === name);
  if (!step) throw new Error(`no walk step "${name}"`);
  return step;
};
const stepsFrom = (first: string, before?: string): Step[] =>
  STEPS.slice(STEPS.indexOf(stepNamed(first)), before ? STEPS.indexOf(stepNamed(before)) : undefined);
const PIN = stepNamed('PIN dialog');
const LATER_KINDS_STEP = 'top bar: Add Widget panel and the later widget kinds';
const TOP_STOCKS = 'Add Widget menu: Top Stocks, every tab of the day and a date range';
const VIEWPORT = { width: 1366, height: 800 };
const WATCHLIST: SeedWidget = { name: 'favorite', x: 16, y: 16, w: 360, h: 420 };
/**
 * The workspace the step "every widget kind" leaves: each kind the Add Widget panel offers, in its order, with
 * its defaults, in the middle of the window and each over the one before, as the panel places them. Parts that
 * walk what stands on such a workspace start from it; adding the kinds through the panel is walked in its own part.
 */
const everyKind = (): SeedWidget[] =>
  panelSections('', []).flatMap((section) =>
    section.items.flatMap(({ choice }) => {
      if (!('kind' in choice)) return [];
      const { key, defaultData, defaultSize, minSize } = choice.kind;
      // Placed at its default size, then grown to its kind's minimum, as a frame does once drawn (a seeded frame
      // grown on arrival would be raised over the later ones).
      const size = { w: Math.max(defaultSize.w, minSize.w), h: Math.max(defaultSize.h, minSize.h) };
      return [{ name: key, ...centerOnWindow(defaultSize.w, defaultSize.h, VIEWPORT), ...size, ...(defaultData ? { data: structuredClone(defaultData) } : {}) }];
    }),
  );
const EVERY_KIND_SPACE = 'Every kind';
// Picked after the PIN: opening the trading session with every kind drawn costs a loaded machine more than the
// PIN step allows, where the panel's step adds the kinds to an open session one by one.
const PICK_EVERY_KIND: Step = {
  name: 'workspace picker: the workspace holding every widget kind',
  required: true,
  run: async (page) => {
    await closeDialogs(page);
    await closeToasts(page);
    await topBar(page).getByTestId('workspace-picker-button').click();
    await page.getByTestId('workspace-picker').getByTestId('saved-workspace').filter({ hasText: EVERY_KIND_SPACE }).first().click();
    await expect(page.getByTestId('workspace-picker')).toBeHidden();
    // A frame is drawn once its kind's code has come, which for every kind at once takes a loaded machine a while.
    await expect.poll(() => page.getByTestId('widget-frame').count(), { timeout: 30_000 }).toBeGreaterThanOrEqual(1 + everyKind().length);
  },
};
const PARTS: { part: string; setup: Step[]; everyKind?: true; steps: Step[] }[] = [
  { part: 'the watchlist widget, side bar, settings, top bar and status bar', setup: [], steps: stepsFrom(STEPS[0]!.name, PIN.name) },
  { part: 'trading unlocked, the cash dialog and the first widget kinds', setup: [], steps: stepsFrom(PIN.name, LATER_KINDS_STEP) },
  { part: 'the later widget kinds', setup: [PIN], steps: stepsFrom(LATER_KINDS_STEP, 'market overview: a special board and a sector with their stocks') },
  { part: 'the Add Widget menu dialogs', setup: [PIN], steps: stepsFrom('market overview: a special board and a sector with their stocks', 'trend meter widget: tabs, search, the legend') },
  // The pages, with every kind live behind them, take a loaded machine far longer than any other part: in two.
  { part: 'the trend meter, insights and bonds pages', setup: [PIN, PICK_EVERY_KIND], everyKind: true, steps: stepsFrom('trend meter widget: tabs, search, the legend', TOP_STOCKS) },
  { part: 'top stocks, the markets and watchlist pages', setup: [PIN, PICK_EVERY_KIND], everyKind: true, steps: stepsFrom(TOP_STOCKS, 'company window: corporate actions by kind') },
  { part: 'the widgets', setup: [PIN, PICK_EVERY_KIND], everyKind: true, steps: stepsFrom('company window: corporate actions by kind', 'company window: market tab') },
  { part: 'the company window and its orders', setup: [PIN], steps: stepsFrom('company window: market tab', 'company window: every tab') },
  { part: 'the company window, automated orders and logout', setup: [PIN], steps: stepsFrom('company window: every tab') },
];
// Every step belongs to one part.
const walked = PARTS.flatMap((p) => p.steps);
if (walked.length !== STEPS.length || new Set(walked).size !== STEPS.length) throw new Error('the walk\'s parts do not cover its steps once each');
/**
 * A part's budget: sign-in and seeding, then each step (its own run, the market step and the pause after it), and
 * each widget kind a step adds (the more kinds on the canvas, the longer the next takes a loaded machine).
 */
const budgetOf = (steps: Step[]) => 60_000 + steps.length * 30_000 + steps.reduce((sum, step) => sum + (step.kinds ?? 0), 0) * 6_000;

for (const { name, scene } of SCENES) for (const { part, setup, everyKind: withEveryKind, steps: own } of PARTS) {
  test(`every page and dialog survives garbled data: ${name}; ${part}`, async ({ page, context }) => {
    const steps = [...setup, ...own];
    test.setTimeout(budgetOf(steps));
    await sim.reset();
    await seedWorkspace(sim, [WATCHLIST], 'Watch');
    if (withEveryKind) {
      const widgets = [WATCHLIST, ...everyKind()].map((w, i) => ({ ...w, id: `5b9d6f0e-1c2a-4e3b-8f4d-e${String(i + 1).padStart(11, '0')}` }));
      await seedWorkspace(sim, widgets, EVERY_KIND_SPACE);
    }
    await seedAutomatedOrder();
    await routeAllToSim(context, sim);
    await routeSandboxUpdates(context, sim);
    const errors = await watchErrors(page);
    trackRequests(page);
    await signIn(page, sim, USER);
    // The workspace holding every kind is picked from the list the back end sends, so garbling starts once it
    // is on the canvas; every kind's first answers under garbling are walked by the part that adds them.
    const garbleAt = withEveryKind ? setup.length : 0;

    const failures: string[] = [];
    for (const [index, step] of steps.entries()) {
      if (index === garbleAt) await sim.garble(scene);
      const before = errors.length;
      if (process.env.WALK_TRACE) console.log(`walk: ${step.name}`, errors.slice(-3));
      let thrown = '';
      // A control that garbled data left out fails an optional step quickly instead of holding the walk; a
      // required one must be there, and on a loaded two-core machine it may take longer than 5 s to show.
      page.setDefaultTimeout(step.required ? 20_000 : 5_000);
      try {
        await step.run(page);
      } catch (e) {
        // Garbled data may hide a control from an optional step; what the page throws counts in any case.
        // The first line, and the locator it waited for, so a failure names the control.
        const lines = String(e).split('\n');
        thrown = [lines[0], lines.find((l) => l.includes('waiting for'))?.trim(), lines.find((l) => l.includes('intercepts'))?.trim()].filter(Boolean).join(' ');
        // A dialog the step opened may arrive after it gave up (its code fetched late on a loaded machine): it is
        // closed, so that it does not stand over every later step. Its code is waited for, not the garbled answers
        // its view keeps asking again.
        await settle(page, 5_000, viewCode);
        await closeDialogs(page);
      }
      await sim.control('POST', '/market/step', { count: 20 });
      await settle(page, 400);
      const found = errors.slice(before);
      const blank = !(await page.getByTestId('main-layout').isVisible());
      if (blank) found.push('the main layout is gone');
      const knownStop = KNOWN_FAILURES.some((k) => k.step === step.name && k.scene === name && k.error.test('did not finish'));
      if (thrown && step.required && !knownStop) failures.push(`${step.name}: did not finish: ${thrown}`);
      else if (thrown) test.info().annotations.push({ type: 'step did not finish', description: `${step.name}: ${thrown}` });
      if (thrown && process.env.WALK_TRACE) console.log(`walk: did not finish: ${step.name}: ${thrown}`);
      for (const error of found) {
        const known = KNOWN_FAILURES.find(
          (k) => k.error.test(error) && (k.scene === undefined || k.scene === name) && (k.step === undefined || k.step === step.name),
        );
        if (known) test.info().annotations.push({ type: 'known failure', description: `${step.name}: ${known.where}, on ${known.input}` });
        else failures.push(`${step.name}: ${error}`);
      }
      if (blank) break;
    }
    await sim.garble({});
    if (process.env.WALK_TRACE) console.log(test.info().annotations);
    expect(failures, failures.join('\n')).toEqual([]);
  });
}
