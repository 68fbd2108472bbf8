// Menus, popups and tooltips in the window's floating layer: drawn beside their anchor and inside the window at
// its edges, clicked where they are drawn (no scrolling), closed from outside, by Escape topmost first, and with
// the dialog they were opened from.
import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openBuyWindow, openSignedIn, routeAllToSim, startMarketSim, unlockTrading } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';
import { restingBuy } from '../support/trading';

let sim: Sim;

/** `before` runs against sim before the page signs in (orders the page then reads with its first list). */
async function start(page: Page, size = { width: 1600, height: 900 }, before?: () => Promise<unknown>): Promise<void> {
  await page.setViewportSize(size);
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await before?.();
  await openSignedIn(page, sim);
  await unlockTrading(page);
}

test.afterEach(async () => {
  await sim?.stop();
});

/** The box lies wholly inside the window. */
async function expectInWindow(page: Page, el: Locator): Promise<{ x: number; y: number; width: number; height: number }> {
  await expect(el).toBeVisible();
  const box = await el.boundingBox();
  expect(box, 'drawn').not.toBeNull();
  const view = page.viewportSize()!;
  expect(box!.x).toBeGreaterThanOrEqual(0);
  expect(box!.y).toBeGreaterThanOrEqual(0);
  expect(box!.x + box!.width).toBeLessThanOrEqual(view.width);
  expect(box!.y + box!.height).toBeLessThanOrEqual(view.height);
  return box!;
}

const onTopAt = (el: Locator, x: number, y: number) => el.evaluate((node, [px, py]) => node.contains(document.elementFromPoint(px!, py!)), [x, y]);

/** Clicks the element with the mouse at its centre, once it is inside the window and nothing covers it there. */
async function clickWhereDrawn(page: Page, el: Locator): Promise<void> {
  const box = await expectInWindow(page, el);
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  expect(await onTopAt(el, x, y), 'on top at its centre').toBe(true);
  await page.mouse.click(x, y);
}

async function openCompanyWindow(page: Page, code: string, tab: 'Market' | 'Fast Order'): Promise<Locator> {
  const win = await openBuyWindow(page, code);
  await win.getByRole('tab', { name: tab, exact: true }).click();
  return win;
}

test.describe('menu', () => {
  const rows = (dialog: Locator) => dialog.getByTestId('automation-list').getByTestId('automation-row');

  for (const size of [
    { width: 1600, height: 900 },
    { width: 1024, height: 720 },
  ]) {
    test(`the automated order's More menu at ${size.width}x${size.height}: inside the window, Amend and Withdraw by the mouse where drawn`, async ({ page }) => {
      await start(page, size);
      await page.getByTestId('top-bar').getByRole('button', { name: /Auto\s*Order/ }).click();
      const dialog = page.getByTestId('automated-order-modal');
      await expect(dialog).toBeVisible();
      const code = dialog.getByRole('textbox', { name: 'Stock code' });
      await code.fill('SGRA');
      await code.press('Enter');
      await expect(dialog.getByTestId('stock-header-price')).toBeVisible();
      await dialog.getByRole('tab', { name: 'Trailing Stop' }).click();
      const form = dialog.getByTestId('automation-form');
      const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
      await field('Lot').fill('2');
      await field('Stop Percentage').fill('5');
      await field('Stop Percentage').press('Tab');
      await form.getByTestId('automation-action').click();
      await page.getByTestId('automation-confirm').getByRole('button', { name: 'Submit Order' }).click();
      await expect(rows(dialog)).toHaveCount(1);

      const more = rows(dialog).first().getByRole('button', { name: 'More' });
      await clickWhereDrawn(page, more);
      const menu = page.getByRole('menu');
      await expect(menu.getByRole('menuitem')).toHaveText(['Amend', 'Withdraw']);
      await expectInWindow(page, menu);
      await clickWhereDrawn(page, menu.getByRole('menuitem', { name: 'Amend' }));
      await expect(form.getByTestId('automation-action')).toHaveText('Amend');
      await expect(menu).toHaveCount(0);

      // A press elsewhere in the dialog closes the menu; the dialog stays.
      await clickWhereDrawn(page, more);
      await expect(menu).toBeVisible();
      await clickWhereDrawn(page, dialog.getByRole('tab', { name: 'Order Active' }));
      await expect(menu).toHaveCount(0);
      await expect(dialog).toBeVisible();

      // Escape closes the menu first, the dialog after.
      await clickWhereDrawn(page, more);
      await expect(menu).toBeVisible();
      await page.keyboard.press('Escape');
      await expect(menu).toHaveCount(0);
      await expect(dialog).toBeVisible();

      await clickWhereDrawn(page, more);
      await clickWhereDrawn(page, menu.getByRole('menuitem', { name: 'Withdraw' }));
      await expect(page.getByTestId('withdraw-automation-message')).toContainText('SGRA');
    });
  }

  test('a context menu opened at the window corner stays inside the window and is picked where drawn', async ({ page }) => {
    await start(page, { width: 1024, height: 720 });
    const win = await openCompanyWindow(page, 'BKNU', 'Market');
    const price = win.getByTestId('book-row').first().locator('button.font-semibold').first();
    await expect(price).toBeVisible();
    const box = (await price.boundingBox())!;
    // The window shrunk to end just beyond the price: the menu opened at the pointer goes up and to the left.
    await page.setViewportSize({ width: Math.ceil(box.x + box.width + 10), height: Math.ceil(box.y + box.height + 10) });
    await price.click({ button: 'right' });
    const menu = page.locator('[data-context-menu]');
    await expectInWindow(page, menu);
    await clickWhereDrawn(page, menu.getByRole('menuitem', { name: 'Speed Order' }));
    await expect(page.getByTestId('speed-order')).toBeVisible();
    await expect(menu).toHaveCount(0);
  });
  // The menu follows its button: a window that changes size while it is open keeps it beside the button (a point
  // fixed where it opened was left behind, at the bottom of a smaller window).
  for (const [from, to] of [
    [{ width: 1600, height: 900 }, { width: 1024, height: 720 }],
    [{ width: 1024, height: 720 }, { width: 1600, height: 900 }],
  ]) {
    test(`an order row's menu stays beside its "More" button when the window goes from ${from.width}x${from.height} to ${to.width}x${to.height}`, async ({ page }) => {
      await start(page, from, async () => {
        await restingBuy(sim, 'BKNU', 1, 800);
        await restingBuy(sim, 'BKNU', 2, 800);
      });
      const win = await openBuyWindow(page, 'BKNU');
      const rows = win.getByTestId('order-list').getByTestId('order-row');
      await expect(rows).toHaveCount(2);
      const more = rows.last().getByRole('button', { name: 'More' });
      await clickWhereDrawn(page, more);
      const menu = page.locator('[data-context-menu]');
      await expect(menu.getByRole('menuitem')).toHaveText(['Order Detail', 'Amend Order', 'Cancel Order']);
      await page.setViewportSize(to);
      // Opened from the button's right edge at its middle: one corner of the menu stays there.
      await expect(async () => {
        const button = (await more.boundingBox())!;
        const box = await expectInWindow(page, menu);
        const [x, y] = [button.x + button.width, button.y + button.height / 2];
        expect(Math.min(Math.abs(box.x - x), Math.abs(box.x + box.width - x)), 'beside the button').toBeLessThanOrEqual(2);
        expect(Math.min(Math.abs(box.y - y), Math.abs(box.y + box.height - y)), 'beside the button').toBeLessThanOrEqual(2);
      }).toPass({ timeout: 5_000 });
      await clickWhereDrawn(page, menu.getByRole('menuitem', { name: 'Cancel Order' }));
      await expect(page.getByTestId('cancel-order-confirm')).toBeVisible();
    });
  }
});

test.describe('popup', () => {
  async function speedPopup(page: Page) {
    await start(page);
    const win = await openCompanyWindow(page, 'BKNU', 'Market');
    const prices = win.getByTestId('book-row').locator('button.font-semibold');
    await expect(prices.nth(1)).toBeVisible();
    await prices.first().dblclick();
    const popup = page.getByTestId('floating-popup');
    await expect(popup.getByTestId('speed-order')).toBeVisible();
    await expectInWindow(page, popup);
    return { win, prices, popup };
  }

  test('a click elsewhere in the company window closes its speed popup; double clicks on other prices leave one', async ({ page }) => {
    const { win, prices, popup } = await speedPopup(page);
    await prices.nth(1).dblclick();
    await expect(popup).toHaveCount(1);
    await expect(popup.getByTestId('speed-order')).toBeVisible();
    await clickWhereDrawn(page, win.getByTestId('company-code'));
    await expect(popup).toHaveCount(0);
    await expect(win).toBeVisible();
  });

  test('Escape in a speed popup over the company window closes the popup first, then the window', async ({ page }) => {
    const { win, popup } = await speedPopup(page);
    await page.keyboard.press('Escape');
    await expect(popup).toHaveCount(0);
    await expect(win).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(win).toHaveCount(0);
  });

  test('a speed popup opened from the company window closes with it', async ({ page }) => {
    const { win, popup } = await speedPopup(page);
    await page.evaluate(() => window.dispatchEvent(new PopStateEvent('popstate')));
    await expect(win).toHaveCount(0);
    await expect(popup).toHaveCount(0);
  });

  test("the popup's confirmation is on top and modal: the popup under it cannot be reached, one confirmation per order", async ({ page }) => {
    await start(page);
    const win = await openCompanyWindow(page, 'BKNU', 'Market');
    await win.getByTestId('book-row').locator('button.font-semibold').first().dblclick();
    const popup = page.getByTestId('floating-popup');
    const buy = popup.getByTestId('speed-buy');
    await expect(buy).toBeVisible();
    const lots = buy.locator('label').filter({ hasText: 'Lot' }).locator('input');
    await lots.fill('1');
    const send = buy.getByRole('button', { name: 'Buy', exact: true });
    await expect(send).toBeEnabled();
    await clickWhereDrawn(page, send);
    const layers = page.locator('[data-modal-layer]');
    await expect(layers).toHaveCount(2);
    // The send button lies under the confirmation's backdrop: the mouse there reaches no second confirmation.
    const box = (await send.boundingBox())!;
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    expect(await onTopAt(send, x, y)).toBe(false);
    // A backdrop closes only once its dialog has been shown a moment.
    await expect(layers.last()).toHaveAttribute('data-backdrop', 'armed');
    await page.mouse.click(x, y);
    await expect(layers).toHaveCount(1);
    await expect(popup).toHaveCount(1);
  });

  test("the speed popup's code failing to load shows Try Again, which loads it", async ({ page }) => {
    await start(page);
    let block = true;
    await page.route(/SpeedOrderPopup-[^/]*\.js$/, (route) => (block ? route.abort() : route.fallback()));
    const win = await openCompanyWindow(page, 'BKNU', 'Market');
    await win.getByTestId('book-row').locator('button.font-semibold').first().dblclick();
    const popup = page.getByTestId('floating-popup');
    await expect(popup.getByRole('button', { name: 'Try Again' })).toBeVisible();
    block = false;
    await popup.getByRole('button', { name: 'Try Again' }).click();
    await expect(popup.getByTestId('speed-order')).toBeVisible();
  });

  test('a speed popup opened by the bottom row of a small window stays inside the window', async ({ page }) => {
    await start(page, { width: 1024, height: 720 });
    const win = await openCompanyWindow(page, 'BKNU', 'Market');
    const price = win.getByTestId('book-row').last().locator('button.font-semibold').last();
    await expect(price).toBeVisible();
    await price.dblclick();
    const popup = page.getByTestId('floating-popup');
    await expect(popup.getByTestId('speed-order')).toBeVisible();
    await expectInWindow(page, popup);
    await clickWhereDrawn(page, popup.getByTestId('speed-sell').locator('label').filter({ hasText: 'Lot' }).locator('input'));
    await expect(popup).toHaveCount(1);
  });
});

test.describe('tooltip', () => {
  test("the fast order widget's cumulative tooltips of the top and bottom rows open inside the window, outside the widget's clipping", async ({ page }) => {
    await page.setViewportSize({ width: 1024, height: 720 });
    sim = await startMarketSim();
    await routeAllToSim(page.context(), sim);
    await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
    await openSignedIn(page, sim, DEMO_USERS.fastTradeVip);
    await unlockTrading(page, DEMO_USERS.fastTradeVip);
    const top = page.getByTestId('top-bar');
    await top.getByTestId('workspace-picker-button').click();
    await page.getByTestId('blank-space-card').click();
    await expect(page.getByTestId('workspace-empty')).toBeVisible();
    await top.getByTestId('add-widget-button').click();
    await page.getByRole('button', { name: 'Fast Order', exact: true }).click();
    const widget = page.getByTestId('fast-order-element');
    await expect(widget).toBeVisible();
    // Wide enough for the cumulative columns.
    const edge = (await page.getByTestId('resize-r').boundingBox())!;
    await page.mouse.move(edge.x + 1, edge.y + edge.height / 2);
    await page.mouse.down();
    await page.mouse.move(edge.x + 120, edge.y + edge.height / 2, { steps: 5 });
    await page.mouse.up();
    const ladder = widget.getByTestId('ladder');
    const cells = ladder.getByTestId('ladder-haki');
    await expect.poll(async () => (await cells.allTextContents()).filter((t) => t.trim() !== '').length).toBeGreaterThan(2);
    const area = (await ladder.boundingBox())!;
    // The drawn rows with a cumulative figure, top to bottom, inside the ladder's visible part.
    const shown = await cells.evaluateAll(
      (els, bottom) =>
        els
          .map((el, i) => ({ i, filled: (el.textContent ?? '').trim() !== '', r: el.getBoundingClientRect() }))
          .filter((c) => c.filled && c.r.height > 0 && c.r.bottom <= bottom)
          .map((c) => c.i),
      area.y + area.height,
    );
    expect(shown.length).toBeGreaterThan(2);
    const tip = page.getByRole('tooltip');
    for (const i of [shown[0]!, shown.at(-2)!, shown.at(-1)!]) {
      await cells.nth(i).hover();
      await expect(tip).toHaveText(/^Rp /);
      await expectInWindow(page, tip);
      expect(await tip.evaluate((el) => !el.closest('[data-testid="fast-order-element"]')), 'outside the widget').toBe(true);
      await page.mouse.move(1, 1);
      await expect(tip).toHaveCount(0);
    }
  });
});

test.describe('dialogs over the company window', () => {
  test('with a ladder row armed, Escape closes the dialog opened above the window, and the row stays armed', async ({ page }) => {
    await start(page);
    const win = await openCompanyWindow(page, 'BKNU', 'Fast Order');
    const ladder = win.getByTestId('ladder');
    await expect(ladder.getByTestId('ladder-loading')).toHaveCount(0);
    const rows = ladder.getByTestId('ladder-row');
    await expect.poll(async () => (await rows.getByTestId('ladder-bid-lot').allTextContents()).filter((t) => t.trim() !== '').length).toBeGreaterThan(2);
    const prices = await rows.evaluateAll((els) =>
      els.filter((el) => (el.querySelector('[data-testid="ladder-bid-lot"]')?.textContent ?? '').trim() !== '').map((el) => el.getAttribute('data-price')),
    );
    const row = (p: string | null) => ladder.locator(`[data-testid="ladder-row"][data-price="${p}"]`).getByTestId('ladder-buy');
    // An own order at the best bid (arm, send), then another row armed.
    const own = row(prices[0]!);
    await own.click();
    await own.click();
    await expect(own).toHaveText('1 (1)');
    const armed = row(prices[2]!);
    await armed.click();
    await expect(armed).toHaveAttribute('data-armed', 'send');
    // Dropping the own order outside the ladder asks whether to withdraw it: a dialog above the window, opened without a click.
    await own.dragTo(win.getByTestId('company-code'));
    const layers = page.locator('[data-modal-layer]');
    await expect(layers).toHaveCount(2);
    await expect(armed).toHaveAttribute('data-armed', 'send');
    await page.keyboard.press('Escape');
    await expect(layers).toHaveCount(1);
    await expect(armed).toHaveAttribute('data-armed', 'send');
    // With no dialog above it, Escape disarms the row and leaves the window open.
    await page.keyboard.press('Escape');
    await expect(armed).not.toHaveAttribute('data-armed', 'send');
    await expect(win).toBeVisible();
  });
});
