// The keyboard walks the workspace: from the top bar, Tab reaches the first control of every widget within a
// few presses of the one before (an order book, a ladder or a table is one stop, its cells reached by the
// arrow keys), and whatever holds the focus shows it.
import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, unlockTrading } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';
import { apiToken, seedWorkspace } from '../support/workspaces';

// The market moves only when a test steps it: a tape that moves between a key and its check would make the
// check read another row.
const sim = useRoutedSim({ port: 0, extraArgs: ['--market-interval', '0'] });
const USER = DEMO_USERS.user;
const WIDE = { width: 1600, height: 900 };

// The presses from one widget's first control to the next one's; the order form, with its fields, types,
// sliders and buttons, is the longest of these.
const MAX_PRESSES_PER_WIDGET = 40;

const WIDGETS = [
  { name: 'order_book', x: 16, y: 16, w: 325, h: 396, data: { share: 'BKNU' } },
  { name: 'favorite', x: 16, y: 420, w: 325, h: 360 },
  { name: 'fast_order', x: 350, y: 16, w: 621, h: 616, data: { share: 'BKNU' } },
  { name: 'order', x: 980, y: 16, w: 325, h: 630, data: { share: 'BKNU' } },
  { name: 'running_trade', x: 1310, y: 16, w: 300, h: 396 },
];

interface Stop {
  widget: string | null;
  what: string;
  visible: boolean;
}

/** What holds the focus: its widget (by id), a short description, and whether a ring or outline shows it. */
function focused(page: Page): Promise<Stop> {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return { widget: null, what: 'body', visible: false };
    const frame = el.closest<HTMLElement>('[data-testid="widget-frame"]');
    const style = getComputedStyle(el);
    // A field drawn inside a box shows the focus on the box: its border takes the primary colour.
    const probe = document.createElement('div');
    probe.className = 'border border-primary';
    document.body.appendChild(probe);
    const primary = getComputedStyle(probe).borderTopColor;
    probe.remove();
    const box = el.parentElement;
    const ring =
      (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) ||
      (style.boxShadow !== 'none' && style.boxShadow !== '') ||
      (!!box && box.matches(':focus-within') && getComputedStyle(box).borderTopColor === primary);
    const name = el.getAttribute('aria-label') || el.textContent?.trim().slice(0, 30) || el.getAttribute('placeholder') || '';
    return {
      widget: frame?.dataset.widgetId ?? null,
      what: `${el.tagName.toLowerCase()}${el.getAttribute('type') ? `[${el.getAttribute('type')}]` : ''} "${name}"`,
      visible: el.matches(':focus-visible') && ring,
    };
  });
}

/** Signed in at 1600x900, trading unlocked with the PIN typed. */
async function signInTrading(page: Page): Promise<void> {
  await openSignedIn(page, sim, USER, { viewport: WIDE });
  // A workspace of every widget kind takes its time to start on a loaded machine.
  await unlockTrading(page, USER, { timeout: 15_000 });
}

test('Tab reaches every widget of the workspace within a few presses each, the focus always shown', async ({ page }) => {
  test.setTimeout(120_000);
  await seedWorkspace(sim, WIDGETS, 'Keys');
  await signInTrading(page);
  const frames = page.getByTestId('widget-frame');
  await expect(frames).toHaveCount(WIDGETS.length);
  await expect(page.getByTestId('book-row').first()).toBeVisible();
  await expect(page.getByTestId('ladder-row').first()).toBeVisible();
  const ids = await frames.evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.widgetId!));

  await page.getByTestId('top-bar').getByRole('button', { name: 'Buy F2' }).focus();
  const firstReached = new Map<string, number>();
  const unseen: string[] = [];
  let presses = 0;
  while (firstReached.size < ids.length && presses < ids.length * MAX_PRESSES_PER_WIDGET + 40) {
    await page.keyboard.press('Tab');
    presses++;
    const stop = await focused(page);
    if (!stop.visible) unseen.push(`${presses}: ${stop.what}`);
    if (stop.widget && !firstReached.has(stop.widget)) firstReached.set(stop.widget, presses);
  }
  expect(unseen, 'focus that nothing shows').toEqual([]);
  expect([...firstReached.keys()].sort()).toEqual([...ids].sort());
  const counts = [...firstReached.values()].sort((a, b) => a - b);
  const gaps = counts.map((n, i) => n - (counts[i - 1] ?? 0));
  expect(Math.max(...gaps), `presses to each widget: ${counts.join(', ')}`).toBeLessThanOrEqual(MAX_PRESSES_PER_WIDGET);
});

test('inside the order book the arrow keys move between cells and Enter acts as the click', async ({ page }) => {
  await seedWorkspace(sim, [WIDGETS[0]], 'Book');
  await openSignedIn(page, sim, USER, { viewport: WIDE });
  const book = page.getByRole('group', { name: 'Order book' });
  await expect(book.getByTestId('book-row').first()).toBeVisible();
  // One stop: a single cell of the book takes the Tab.
  await expect(book.locator('[tabindex="0"]')).toHaveCount(1);
  await book.getByTestId('book-bid-lot').first().focus();
  const active = () => page.evaluate(() => ({ label: document.activeElement?.getAttribute('aria-label') ?? '', row: [...document.querySelectorAll('[data-testid="book-row"]')].findIndex((r) => r.contains(document.activeElement)) }));
  const start = await active();
  expect(start.label).toMatch(/^Bid Lot [\d,.]+ at [\d,.]+$/);
  await page.keyboard.press('ArrowDown');
  expect((await active()).row).toBe(start.row + 1);
  expect((await active()).label).toMatch(/^Bid Lot /);
  await page.keyboard.press('ArrowRight');
  expect((await active()).label).toMatch(/^Bid [\d,.]+$/);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  expect(await active()).toEqual(start);
  await expect(book.locator('[tabindex="0"]')).toHaveCount(1);
  // Enter on a lot cell opens that price's queue, as a click does.
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog').filter({ hasText: 'Order Queue' })).toBeVisible();
});

async function placeRestingBuy(lots: number): Promise<void> {
  const headers = { 'Content-Type': 'application/json', 'X-HEADER': 't' };
  const access = await apiToken(sim, USER);
  const login = await fetch(`${sim.baseUrl}/api/identity/trade/login`, { method: 'POST', headers: { ...headers, Authorization: `Bearer ${access}` }, body: JSON.stringify({ pin: USER.pin }) });
  const token = (await login.json()).data.token.accessToken as string;
  // Far under the bids, so it rests in the list.
  const answer = await fetch(`${sim.baseUrl}/api/portfolio/order`, {
    method: 'POST',
    headers: { ...headers, Authorization: `Bearer ${token}`, 'X-APP-FORM': 'ro' },
    body: JSON.stringify({ qty: lots, gtc: false, isBuy: true, price: 800, useLimit: true, code: 'BKNU', split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit', isTn: false }),
  });
  expect(answer.status, await answer.clone().text()).toBe(200);
}

/** What holds the focus, by the row of `rowTestId` it sits in (-1 outside) and its name. */
const focusIn = (page: Page, rowTestId: string) =>
  page.evaluate((id) => {
    const el = document.activeElement as HTMLElement | null;
    const rows = [...document.querySelectorAll(`[data-testid="${id}"]`)];
    return { row: rows.findIndex((r) => r.contains(el)), name: el?.getAttribute('aria-label') ?? el?.tagName.toLowerCase() ?? '' };
  }, rowTestId);

test('the order list keeps its Tab stop, and the focus, when the order whose tick box holds them is matched', async ({ page }) => {
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await placeRestingBuy(3);
  await seedWorkspace(sim, [{ name: 'order_activity', x: 16, y: 16, w: 620, h: 420 }], 'List');
  await signInTrading(page);
  const rows = page.getByTestId('order-list').getByTestId('order-row');
  await expect(rows).toHaveCount(1);
  const tick = rows.first().getByRole('checkbox');
  await expect(tick).toHaveAttribute('tabindex', '0');
  await tick.focus();
  expect((await sim.control<{ filled: number }>('POST', '/portfolio/match', { code: 'BKNU' })).body.data?.filled).toBeGreaterThan(0);
  await expect(tick).toBeDisabled();
  // One stop still, on a control the keyboard can reach, and the focus went to it.
  await expect(rows.locator('[tabindex="0"]:not([disabled])')).toHaveCount(1);
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);
  expect(await focusIn(page, 'order-row')).toEqual({ row: 0, name: expect.stringMatching(/^Buy BKNU/) });
});

test('the order list and the running trade are one stop each, the arrow keys moving inside and Enter clicking', async ({ page }) => {
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await placeRestingBuy(3);
  await placeRestingBuy(5);
  await seedWorkspace(sim, [
    { name: 'order_activity', x: 16, y: 16, w: 620, h: 420 },
    { name: 'running_trade', x: 650, y: 16, w: 325, h: 396 },
  ], 'Lists');
  await signInTrading(page);

  const list = page.getByTestId('order-list');
  const rows = list.getByTestId('order-row');
  await expect(rows).toHaveCount(2);
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);
  await rows.first().locator('[tabindex="0"]').focus();
  await page.keyboard.press('Home');
  expect(await focusIn(page, 'order-row')).toEqual({ row: 0, name: expect.stringMatching(/^Tick order /) });
  await page.keyboard.press('ArrowRight');
  const open = await focusIn(page, 'order-row');
  expect(open).toEqual({ row: 0, name: expect.stringMatching(/^Buy BKNU/) });
  await page.keyboard.press('ArrowDown');
  expect(await focusIn(page, 'order-row')).toEqual({ row: 1, name: expect.stringMatching(/^Buy BKNU/) });
  await page.keyboard.press('End');
  expect(await focusIn(page, 'order-row')).toEqual({ row: 1, name: 'More' });
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);
  // Tab leaves the rows at once.
  await page.keyboard.press('Tab');
  expect((await focusIn(page, 'order-row')).row).toBe(-1);
  await page.keyboard.press('Shift+Tab');
  expect((await focusIn(page, 'order-row')).name).toBe('More');
  // Enter on a row opens its detail, as a click on the row does.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog').filter({ hasText: 'Order Detail' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog').filter({ hasText: 'Order Detail' })).toHaveCount(0);

  const tape = page.getByRole('grid', { name: 'Running trade' });
  const trades = tape.getByTestId('running-trade-row');
  await expect(async () => {
    await sim.control('POST', '/market/step', { count: 10 });
    expect(await trades.count()).toBeGreaterThan(2);
  }).toPass({ timeout: 20_000 });
  await expect(tape.locator('[tabindex="0"]')).toHaveCount(1);
  // The keys are checked on a still tape: the stepped trades have all arrived once its newest row stays.
  let newest: string | null = null;
  await expect
    .poll(async () => {
      const now = await trades.first().textContent();
      const still = now === newest;
      newest = now;
      return still;
    }, { intervals: [700] })
    .toBe(true);
  await trades.first().focus();
  await page.evaluate(() => document.activeElement?.setAttribute('data-probe', 'from'));
  await page.keyboard.press('ArrowDown');
  expect(await page.evaluate(() => document.querySelector('[data-probe="from"]')?.nextElementSibling === document.activeElement)).toBe(true);
  // Trades arriving above and pushing rows out keep the focus in the tape.
  for (let i = 0; i < 5; i++) {
    await sim.control('POST', '/market/step', { count: 10 });
    await expect.poll(async () => (await focusIn(page, 'running-trade-row')).row).toBeGreaterThanOrEqual(0);
  }
  await page.keyboard.press('Tab');
  expect((await focusIn(page, 'running-trade-row')).row).toBe(-1);
});
