import { expect, test, type BrowserContext, type Locator, type Page } from '../support/test';
import { countRequests, holdKey, MARKET_STATUS, openOrderWindow, routeAllToSim, servePreferences, shownAmount, signIn, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// budi holds none of BKNU; the market moves only when stepped, so resting orders stay until matched by hand.
const CODE = 'BKNU';
const OTHER = 'SGRA';
const USER = DEMO_USERS.user.username;

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

async function start(page: Page, context: BrowserContext, preferences?: Record<string, unknown>) {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  if (preferences) await servePreferences(context, sim, preferences);
  await signIn(page, sim);
  await unlockTrading(page);
}

/** A buy resting on the best bid, sent through the form and its confirmation. */
async function restingBuy(page: Page, win: Locator, lots: number, previousStockBid?: number): Promise<number> {
  const bid = win.getByTestId('company-order-tab').getByTestId('book-row').first().locator('button.text-right.font-semibold').first();
  const form = win.getByTestId('order-form');
  const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
  // Just after a change of stock the form still takes in the new stock's first figures, which reset its fields.
  let price = 0;
  await expect(async () => {
    await expect(bid).not.toBeEmpty();
    price = shownAmount((await bid.textContent()) ?? '');
    // The header names the new stock before its record is in; until then the whole window shows the stock before.
    expect(price).not.toBe(previousStockBid);
    await field('Price').fill(String(price));
    await field('Lot').fill(String(lots));
    await field('Lot').press('Tab');
    await page.waitForTimeout(300);
    expect(shownAmount(await field('Price').inputValue())).toBe(price);
    expect(await field('Lot').inputValue()).toBe(String(lots));
  }).toPass({ timeout: 15_000 });
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  // It closes once the order is taken, which a loaded machine may answer late.
  await expect(page.getByTestId('order-confirm')).toHaveCount(0, { timeout: 15_000 });
  return price;
}

interface BookState {
  arb: string;
  ara: string;
  prices: string[];
}

/** From now on, every state the order tab's book is drawn in: the price limits above it and its rows' prices. */
async function recordBook(win: Locator): Promise<() => Promise<BookState[]>> {
  const tab = win.getByTestId('company-order-tab');
  await tab.evaluate((root) => {
    const states: BookState[] = [];
    const cell = (label: string) =>
      [...root.querySelectorAll('[data-testid="summary"] > div')].find((d) => d.firstElementChild?.textContent === label)
        ?.lastElementChild?.textContent ?? '';
    const take = () =>
      states.push({
        arb: cell('ARB'),
        ara: cell('ARA'),
        prices: [...root.querySelectorAll('[data-testid="book-row"] button.font-semibold')].map((b) => b.textContent ?? ''),
      });
    take();
    new MutationObserver(take).observe(root, { subtree: true, childList: true, characterData: true });
    (root as unknown as { bookStates: BookState[] }).bookStates = states;
  });
  return () => tab.evaluate((root) => (root as unknown as { bookStates: BookState[] }).bookStates);
}

/** States whose rows hold a price outside the limits drawn with them: a row of another stock. */
const pricesOutsideLimits = (states: readonly BookState[]) =>
  states.filter((s) => {
    const [arb, ara] = [shownAmount(s.arb), shownAmount(s.ara)];
    return arb > 0 && ara > 0 && s.prices.some((p) => shownAmount(p) < arb || shownAmount(p) > ara);
  });

const statuses = async () =>
  (await sim.control<{ orders: { status: string }[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.orders.map((o) => o.status);

test('the detail of an order follows it from resting in the queue to done, with its executions', async ({ page, context }) => {
  await start(page, context);
  const win = await openOrderWindow(page, CODE);
  const price = await restingBuy(page, win, 3);
  const row = win.getByTestId('order-list').getByTestId('order-row').filter({ hasText: CODE });
  await expect(row.getByTestId('order-status')).toHaveText('OPEN');

  await row.click();
  const detail = page.getByTestId('order-detail');
  await expect(detail).toBeVisible();
  await expect(detail.getByTestId('detail-code')).toHaveText(CODE);
  await expect(detail.getByTestId('detail-type')).toHaveText('BUY with Limit Order');
  await expect(detail.getByTestId('detail-status')).toHaveText('OPEN');
  await expect(detail.getByTestId('detail-ids')).toHaveText(/^IDX \d+ \| \d+$/);
  await expect(detail.getByTestId('detail-queue')).toContainText('Lots Ahead');
  await expect(detail.getByTestId('detail-queue')).toContainText(/\d+ of \d+ Order\(s\)/);
  await expect(detail.getByTestId('detail-qty')).toHaveText('3 Lot');
  await expect(detail.getByTestId('detail-amount')).toHaveText(`Rp ${(3 * 100 * price).toLocaleString('en-US')}`);
  await expect(detail.getByTestId('order-done')).toHaveCount(0);
  await expect(detail.getByRole('button', { name: 'Cancel Order' })).toBeVisible();

  // A partial match: the second column comes with the executions.
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE, lots: 1 });
  const done = detail.getByTestId('order-done');
  await expect(done).toBeVisible();
  await expect(done.getByTestId('done-qty')).toHaveText('1 Lot');
  await expect(done.getByTestId('done-amount')).toHaveText(`Rp ${(100 * price).toLocaleString('en-US')}`);
  await expect(done.getByTestId('done-item')).toHaveCount(1);
  await expect(done.getByTestId('done-item').first()).toContainText(/^\d\d:\d\d:\d\d/);

  // The rest matches: the order is done, and nothing is left to cancel or amend.
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE });
  await expect(detail.getByTestId('detail-status')).toHaveText('MATCHED');
  await expect(done.getByTestId('done-qty')).toHaveText('3 Lot');
  await expect(detail.getByRole('button', { name: 'Cancel Order' })).toHaveCount(0);
  await expect(detail.getByTestId('detail-queue')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(detail).toHaveCount(0);

  // The row's menu opens the same detail.
  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Order Detail' }).click();
  await expect(page.getByTestId('order-detail').getByTestId('detail-status')).toHaveText('MATCHED');
});

test("the detail's Cancel Order withdraws that one order after the confirmation", async ({ page, context }) => {
  await start(page, context);
  const win = await openOrderWindow(page, CODE);
  await restingBuy(page, win, 1);
  await restingBuy(page, win, 2);
  const list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  // The newest order stands first.
  await list.getByTestId('order-row').first().click();
  await page.getByTestId('order-detail').getByRole('button', { name: 'Cancel Order' }).click();
  const confirm = page.getByTestId('cancel-order-confirm');
  await expect(confirm.getByTestId('cancel-total-qty')).toHaveText('2 Lot');
  await confirm.getByTestId('cancel-confirm').click();
  await expect.poll(statuses).toEqual(['OPEN', 'WITHDRAWN']);
});

test('"Wd Buy" withdraws every open buy across the stocks', async ({ page, context }) => {
  await start(page, context);
  const win = await openOrderWindow(page, CODE);
  const first = await restingBuy(page, win, 1);
  const bookStates = await recordBook(win);
  await win.getByTestId('company-code').click();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(OTHER);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(OTHER);
  const second = await restingBuy(page, win, 2, first);
  // The book never drew the stock before under the new stock's limits, and it did draw the new stock's rows.
  const states = await bookStates();
  expect(pricesOutsideLimits(states)).toEqual([]);
  expect(states.some((s) => s.prices.some((p) => shownAmount(p) === second))).toBe(true);
  const list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  await list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd Buy' }).click();
  const confirm = page.getByTestId('cancel-order-confirm');
  await expect(confirm.getByTestId('cancel-total-qty')).toHaveText('3 Lot');
  await confirm.getByTestId('cancel-confirm').click();
  await expect.poll(statuses).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  await expect(list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd All' })).toBeDisabled();
});

test('with the confirmation turned off by "Don\'t show again", withdrawals go at once, also after a reload', async ({ page, context }) => {
  await start(page, context);
  let win = await openOrderWindow(page, CODE);
  await restingBuy(page, win, 1);
  await restingBuy(page, win, 2);
  let list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  await list.getByRole('checkbox').first().check();
  await list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd 1 orders' }).click();
  const confirm = page.getByTestId('cancel-order-confirm');
  await confirm.getByRole('checkbox').check();
  await expect(confirm).toContainText('You can re-enable this message in the Settings > Trading');
  await confirm.getByTestId('cancel-confirm').click();
  await expect.poll(statuses).toEqual(['OPEN', 'WITHDRAWN']);
  // The preference is saved a second after the change; the next window reads it from the server.
  await page.waitForTimeout(1_600);
  await page.reload();
  await expect(page.getByTestId('top-bar')).toBeVisible();
  // The trading session may come back by itself after a reload; only without it is the PIN asked for.
  const logout = page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' });
  if (!(await logout.waitFor({ timeout: 8_000 }).then(() => true, () => false))) await unlockTrading(page);
  win = await openOrderWindow(page, CODE);
  list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  await list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd Buy' }).click();
  await expect.poll(statuses).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  await expect(page.getByTestId('cancel-order-confirm')).toHaveCount(0);
});

// "Wd All" keeps the focus after its press, so a held Enter repeats on it: still one withdrawal, after one
// confirmation (confirmed by a new press) or, with the confirmation off, at once.
for (const confirmation of [true, false]) {
  test(`a held Enter on "Wd All" withdraws once, ${confirmation ? 'after one confirmation' : 'without a confirmation'}`, async ({ page, context }) => {
    await start(page, context, confirmation ? undefined : { cancelConfirm: false });
    const win = await openOrderWindow(page, CODE);
    await restingBuy(page, win, 1);
    await restingBuy(page, win, 2);
    const list = win.getByTestId('order-list');
    await expect(list.getByTestId('order-row')).toHaveCount(2);
    const withdrawals = countRequests(page, 'PUT', /\/portfolio\/order\/batch\/cancel/);
    const wdAll = list.getByTestId('order-list-footer').getByRole('button', { name: 'Wd All' });
    await wdAll.focus();
    await holdKey(page, 'Enter');
    if (confirmation) {
      const confirm = page.getByTestId('cancel-order-confirm');
      await expect(confirm.getByTestId('cancel-total-qty')).toHaveText('3 Lot');
      await expect(confirm).toHaveCount(1);
      expect(withdrawals).toEqual([]);
      await page.keyboard.press('Enter');
      await expect(confirm).toHaveCount(0);
    }
    await expect.poll(statuses).toEqual(['WITHDRAWN', 'WITHDRAWN']);
    await expect(wdAll).toBeDisabled();
    expect(withdrawals).toHaveLength(1);
  });
}
