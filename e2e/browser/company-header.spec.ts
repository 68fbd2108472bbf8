// The company header inside the stock window: badges, the notations dialog, switching the stock and an
// unknown code.
import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import type { Sim } from '../support/sim';

let sim: Sim;

test.beforeEach(async ({ context }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
});

test.afterEach(async () => {
  await sim?.stop();
});

test('the header of a stock with two notations: badges, the notations dialog, switching the stock, an unknown code', async ({ page }) => {
  await openSignedIn(page, sim);
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  // The open search is a field of its own, focused once it shows.
  await expect(page.getByTestId('top-bar').locator('form').getByPlaceholder('Search symbols')).toBeFocused();
  await page.keyboard.type('WNDU');
  await expect(page.locator('[data-stock-row="WNDU"]')).toBeVisible();
  await page.keyboard.press('Enter');

  const win = page.getByTestId('company-window');
  const header = win.getByTestId('stock-header');
  await expect(header).toHaveAttribute('data-code', 'WNDU');
  await expect(header.getByTestId('company-code')).toHaveText('WNDU');
  const badges = header.getByTestId('company-badges');
  await expect(badges.locator('[data-badge]')).toHaveText(['LY', 'Suspended', 'Properties & Real Estate']);

  await badges.getByRole('button', { name: 'LY' }).click();
  const notes = page.getByRole('dialog').filter({ has: page.getByTestId('special-notations') });
  await expect(notes.getByTestId('special-notations-list').locator('div')).toHaveText([
    'Special notations:',
    'Late submission of the financial statement',
    'Annual general meeting not held',
  ]);
  await expect(notes.getByText('PT Wandu Properti Tbk')).toBeVisible();
  await notes.getByRole('button', { name: 'Close' }).click();
  await expect(notes).toHaveCount(0);
  await expect(win).toBeVisible();

  // Another stock, typed in lower case.
  await header.getByTestId('company-code').click();
  const field = header.getByRole('textbox', { name: 'Stock code' });
  await expect(field).toBeFocused();
  await expect(field).toHaveValue('WNDU');
  await page.keyboard.type('srkt');
  await page.keyboard.press('Enter');
  await expect(header).toHaveAttribute('data-code', 'SRKT');
  await expect(badges.locator('[data-badge]')).toHaveText(['E', 'Acceleration', 'Technology']);
  await expect(header.getByTestId('stock-header-price')).toBeVisible();

  // Escape in the field gives the shown stock back and leaves the window open.
  await header.getByTestId('company-code').click();
  await page.keyboard.type('BK');
  await page.keyboard.press('Escape');
  await expect(field).toHaveCount(0);
  await expect(header.getByTestId('company-code')).toHaveText('SRKT');
  await expect(win).toBeVisible();

  // An unknown code: the error toast, and the stock shown before stays.
  await header.getByTestId('company-code').click();
  await page.keyboard.type('NOPE');
  await page.keyboard.press('Enter');
  await expect(page.getByText('Company not found')).toBeVisible();
  await expect(header).toHaveAttribute('data-code', 'SRKT');
  await expect(header.getByTestId('company-code')).toHaveText('SRKT');
  await expect(badges.locator('[data-badge]')).toHaveText(['E', 'Acceleration', 'Technology']);
});

/** Signs in during the first session and opens BKNU's window from the top bar: its stock header. */
async function openTradingHeader(page: Page) {
  await sim.marketStatus(MARKET_STATUS.FIRST_SESSION);
  await openSignedIn(page, sim);
  await page.getByTestId('top-bar').getByPlaceholder('Search symbols').click();
  await page.keyboard.type('BKNU');
  await expect(page.locator('[data-stock-row="BKNU"]')).toBeVisible();
  await page.keyboard.press('Enter');
  const header = page.getByTestId('company-window').getByTestId('stock-header');
  await expect(header).toHaveAttribute('data-code', 'BKNU');
  return header;
}

test('a new price flashes the price block: its text shows the base colour until the flash ends, then its own', async ({ page }) => {
  const header = await openTradingHeader(page);
  const block = header.getByTestId('stock-header-price');
  const flashing = block.locator('xpath=..');
  await expect(block).not.toHaveText(/^\s*-/);
  const price = Number((await block.locator('span').first().textContent())!.replace(/,/g, ''));
  const colours = () =>
    block.evaluate((el) => ({
      text: getComputedStyle(el).color,
      change: getComputedStyle(el.lastElementChild!).color,
      base: getComputedStyle(document.body).color,
    }));

  // The flash waits for the test: held at its start, it ends only when the test finishes it.
  await page.addStyleTag({ content: '.tick-flash-up, .tick-flash-down { animation-play-state: paused !important; }' });
  // Up by a few ticks: green, held at the base colour while the background fades.
  const first = await sim.control<{ prev: number }>('POST', '/market/price', { code: 'BKNU', price: price + 20 });
  await expect(flashing).toHaveClass('tick-flash-up');
  await expect(flashing).toHaveAttribute('data-flash-text', '');
  const c = await colours();
  expect(c.text).toBe(c.base);
  expect(c.change).toBe(c.base);

  // A second up-tick restarts the flash; the text stays held. It ends away from the close before, which
  // would show in the base colour too (the day's price differs from run to run).
  const second = price + 25 === first.body.data!.prev ? price + 30 : price + 25;
  await sim.control('POST', '/market/price', { code: 'BKNU', price: second });
  await expect(flashing).toHaveAttribute('data-flash', 'b');
  await expect(flashing).toHaveAttribute('data-flash-text', '');

  // The flash runs to its end: the text takes its own colour again. A frame of the same price that comes
  // late flashes once more (every new record does), so each flash is run to its end until none is left.
  await expect
    .poll(async () => {
      await flashing.evaluate((el) => el.getAnimations().forEach((a) => a.finish()));
      const now = await colours();
      return { held: await flashing.getAttribute('data-flash-text'), ownColour: now.text !== now.base };
    })
    .toEqual({ held: null, ownColour: true });
  await expect(block).toHaveClass(/text-(success|error)/);
});

test("a new price moves the day's candle body by a transform alone: its box keeps its place and height", async ({ page }) => {
  const header = await openTradingHeader(page);
  const block = header.getByTestId('stock-header-price');
  await expect(block).not.toHaveText(/^\s*-/);
  const price = Number((await block.locator('span').first().textContent())!.replace(/,/g, ''));
  const body = header.getByTestId('mini-candle').locator('[data-candle-body]');
  await expect(body).toHaveCount(1);
  const drawn = () =>
    body.evaluate((el) => {
      const box = el as HTMLElement;
      const style = getComputedStyle(box);
      return { top: box.offsetTop, height: box.offsetHeight, transition: style.transitionProperty, transform: style.transform };
    });
  const before = await drawn();
  // Above the day's high: the body reaches the top of the column.
  await sim.control('POST', '/market/price', { code: 'BKNU', price: price + 30 });
  await expect.poll(async () => (await drawn()).transform).not.toBe(before.transform);
  const after = await drawn();
  expect({ top: after.top, height: after.height }).toEqual({ top: before.top, height: 1 });
  expect(after.transition.split(', ')).toContain('transform');
  expect(after.transition).not.toMatch(/top|height|all/);
});
