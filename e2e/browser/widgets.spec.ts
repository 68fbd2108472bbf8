import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, routeAllToSim, shownAmount, signIn, startMarketSim, unlockTrading } from '../support/market';
import { type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

let sim: Sim;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await signIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
});

test.afterEach(async () => {
  await sim?.stop();
});

const topBar = (page: Page) => page.getByTestId('top-bar');
const panel = (page: Page) => page.getByTestId('add-widget-panel');
const frames = (page: Page) => page.getByTestId('widget-frame');

async function blankWorkspace(page: Page): Promise<void> {
  await topBar(page).getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-picker')).toBeHidden();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
}

async function addWidget(page: Page, label: string): Promise<Locator> {
  const before = await frames(page).count();
  await topBar(page).getByTestId('add-widget-button').click();
  await expect(panel(page)).toBeVisible();
  await panel(page).getByRole('button', { name: label, exact: true }).click();
  await expect(panel(page)).toBeHidden();
  await expect(frames(page)).toHaveCount(before + 1);
  return frames(page).nth(before);
}

/** Drags a frame by the free space of its header strip. */
async function moveFrame(page: Page, frame: Locator, x: number, y: number): Promise<void> {
  const header = frame.getByTestId('widget-header');
  const box = (await header.boundingBox())!;
  const canvas = (await page.getByTestId('workspace-canvas').boundingBox())!;
  // Left of the more and close buttons: the strip's free space.
  const grab = { x: box.x + box.width - 75, y: box.y + box.height / 2 };
  await page.mouse.move(grab.x, grab.y);
  await page.mouse.down();
  await page.mouse.move(canvas.x + x + box.width - 75, canvas.y + y + box.height / 2, { steps: 5 });
  await page.mouse.up();
}

async function setChannel(page: Page, frame: Locator, channel: string): Promise<void> {
  await frame.getByTestId('widget-group-button').click();
  await page.getByTestId('widget-group-popover').getByRole('button', { name: `Group ${channel}`, exact: true }).click();
  await expect(frame.getByTestId('widget-group-button')).toHaveAttribute('data-channel', channel);
  // Choosing a colour closes the popover.
  await expect(page.getByTestId('widget-group-popover')).toHaveCount(0);
}

const shownCode = (frame: Locator) => frame.getByTestId('stock-header');

async function pickStock(page: Page, frame: Locator, code: string): Promise<void> {
  await frame.getByTestId('stock-header').getByRole('button').first().click();
  await frame.getByRole('textbox', { name: 'Stock code' }).fill(code);
  await page.keyboard.press('Enter');
  await expect(shownCode(frame)).toHaveAttribute('data-code', code);
}

test('the Add Widget panel offers the kinds that can be drawn, filters them, and adds one with its defaults', async ({ page }) => {
  await blankWorkspace(page);
  // From another page the button goes back to the workspace first.
  await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
  await topBar(page).getByTestId('add-widget-button').click();
  await expect(page.getByTestId('workspace-canvas')).toBeVisible();
  await expect(panel(page)).toBeVisible();
  await expect(panel(page).getByPlaceholder('Search widget...')).toBeFocused();
  await expect(panel(page).getByTestId('add-widget-section').locator('h3')).toHaveText(['Menu', 'Market Widget', 'Trade Widget', 'Insights Widget']);
  await expect(panel(page).getByTestId('add-widget-item')).toHaveText([
    'Broker Activity',
    'Top Brokers',
    'Midday Activity',
    'Top Stocks',
    'Corp. Action',
    'Financials',
    'Deposit / Withdrawal',
    'Order Book',
    'Order Book & Trade Book',
    'Running Trade',
    'Trade Book',
    'Chart / TV',
    'Simple Chart',
    'Movers',
    'Watchlist',
    'Broker Summary',
    'Sectors',
    'Index',
    'Special Boards',
    'IHSG',
    'Global Market',
    'Fast Order',
    'Order Buy/Sell',
    'Portfolio',
    'Order List',
    'Order Activity',
    'History',
    'Daily Trading Ideas',
    'News',
    'Research',
    'Educational',
    'Trend Meter',
  ]);
  await panel(page).getByPlaceholder('Search widget...').fill('trade');
  await expect(panel(page).getByTestId('add-widget-item')).toHaveText(['Order Book & Trade Book', 'Running Trade', 'Trade Book', 'Fast Order', 'Order Buy/Sell', 'Portfolio', 'Order List', 'Order Activity', 'History']);
  await panel(page).getByPlaceholder('Search widget...').fill('zzz');
  await expect(panel(page)).toContainText('No widgets found');
  await page.keyboard.press('Escape');
  await expect(panel(page)).toBeHidden();
  await expect(frames(page)).toHaveCount(0);
  // The button toggles it, and a click outside closes it without a choice.
  await topBar(page).getByTestId('add-widget-button').click();
  await topBar(page).getByTestId('add-widget-button').click();
  await expect(panel(page)).toBeHidden();
  await topBar(page).getByTestId('add-widget-button').click();
  await page.mouse.click(300, 600);
  await expect(panel(page)).toBeHidden();
  await expect(frames(page)).toHaveCount(0);

  const book = await addWidget(page, 'Order Book');
  // The catalogue's default stock is one of the sandbox's: the new widget shows it at once.
  await expect(shownCode(book)).toHaveAttribute('data-code', 'ANTM');
  await expect(book.getByTestId('book-row').first()).toBeVisible();
  await expect(page.getByText('Company not found')).toHaveCount(0);
  await pickStock(page, book, 'BKNU');
  await expect(book).toHaveCSS('width', '325px');
  await expect(book).toHaveCSS('height', '396px');
  const chart = await addWidget(page, 'Chart / TV');
  await expect(chart).toHaveCSS('width', '900px');
  await expect(chart.getByTestId('chart-element')).toHaveAttribute('data-tab', 'tv');
  const list = await addWidget(page, 'Order List');
  await expect(list.getByTestId('portfolio-element')).toHaveAttribute('data-tab', '1');
  await expect(list.getByRole('tab', { name: 'History' })).toBeEnabled();
  await addWidget(page, 'Running Trade');
  await addWidget(page, 'Order Book & Trade Book');
  const tradeBook = await addWidget(page, 'Trade Book');
  await expect(tradeBook.getByTestId('trade-book-element')).toHaveAttribute('data-tab', 'chart');
  await pickStock(page, tradeBook, 'BKNU');
  await tradeBook.getByRole('tab', { name: 'Price', exact: true }).click();
  await expect(tradeBook.getByTestId('trade-book-element')).toHaveAttribute('data-tab', 'price');
  // The index widget: its header over the summary; at its default height the foreign figures wait for a click.
  const ihsg = await addWidget(page, 'IHSG');
  await expect(ihsg).toHaveCSS('width', '500px');
  await expect(ihsg).toHaveCSS('height', '514px');
  await expect(ihsg.getByTestId('ihsg-header').getByTestId('ihsg-value')).toHaveText(/^\d[\d,]*\.\d{2}$/);
  await expect(ihsg.getByTestId('ihsg-loading')).toHaveCount(0);
  await expect(ihsg.getByTestId('ihsg-prev')).not.toHaveText('-');
  const foreign = ihsg.getByRole('button', { name: 'Show Foreign & Domestic Activity' });
  await foreign.click();
  await expect(ihsg.getByRole('button', { name: 'Hide Foreign & Domestic Activity' })).toBeVisible();
  await expect(frames(page)).toHaveCount(7);
});

test("the order book's totals row follows the frames: after the market moves it reads as the book's snapshot", async ({ page }) => {
  await blankWorkspace(page);
  const book = await addWidget(page, 'Order Book');
  await pickStock(page, book, 'BKNU');
  const token = await apiToken(sim);
  const snapshot = async () => {
    const res = await fetch(`${sim.baseUrl}/api/catalog/company/BKNU/order-book`, { headers: { Authorization: `Bearer ${token}`, 'X-HEADER': 't' } });
    const d = (await res.json()).data as Record<string, number>;
    return [d.totalBidFreq, d.totalBidLot, d.totalOfferLot, d.totalOfferFreq];
  };
  const shown = async () => {
    const cells = (await book.getByTestId('totals').locator('span').allTextContents()).map((t) => t.trim());
    // With the frequency columns: bid freq, bid lot, two blanks, offer lot, offer freq; without: the lots only.
    return cells.length === 6 ? [cells[0], cells[1], cells[4], cells[5]] : ['', cells[0], cells[3], ''];
  };
  const text = (n: number) => (n ? n.toLocaleString('en-US') : '');
  // Both read at each try: the row's shape (with or without the frequencies) is known only once it is drawn.
  const matches = async () => {
    const cells = await shown();
    const [bf, bl, ol, of] = (await snapshot()).map(text);
    const want = cells[0] === '' && cells[3] === '' ? ['', bl, ol, ''] : [bf, bl, ol, of];
    return JSON.stringify(cells) === JSON.stringify(want) ? 'as the snapshot' : `${JSON.stringify(cells)} against ${JSON.stringify(want)}`;
  };
  await expect.poll(matches).toBe('as the snapshot');
  const first = JSON.stringify(await snapshot());
  // The market moves until the book's totals are others than the first ones.
  await expect
    .poll(async () => {
      await sim.control('POST', '/market/step', { count: 5 });
      return JSON.stringify(await snapshot());
    })
    .not.toBe(first);
  await expect.poll(matches).toBe('as the snapshot');
});

test('two order books and an order form on channel 3 pass a stock and a price, and keep their places after a reload', async ({ page }) => {
  await unlockTrading(page);
  await blankWorkspace(page);
  const first = await addWidget(page, 'Order Book');
  await moveFrame(page, first, 10, 10);
  const second = await addWidget(page, 'Order Book');
  await moveFrame(page, second, 360, 10);
  const order = await addWidget(page, 'Order Buy/Sell');
  await moveFrame(page, order, 710, 10);
  const lone = await addWidget(page, 'Simple Chart');
  await moveFrame(page, lone, 1060, 10);
  // Picked before they are linked, each keeps its own stock.
  for (const [f, code] of [[first, 'BKNU'], [second, 'CIPT'], [order, 'SRKT'], [lone, 'BKNU']] as const) await pickStock(page, f, code);
  for (const f of [first, second, order]) await setChannel(page, f, '3');
  await expect(shownCode(second)).toHaveAttribute('data-code', 'CIPT');

  await pickStock(page, first, 'ARSA');
  for (const f of [first, second, order]) await expect(shownCode(f)).toHaveAttribute('data-code', 'ARSA');
  // A widget without a channel stays where it was.
  await expect(shownCode(lone)).toHaveAttribute('data-code', 'BKNU');

  const priceField = order.getByTestId('order-form').locator('label').filter({ has: page.getByText('Price', { exact: true }) }).locator('input');
  // Different rows, so each click gives the form a price it did not hold.
  for (const [book, row] of [[second, 1], [first, 2]] as const) {
    const bid = book.getByTestId('book-row').nth(row).locator('button.text-right.font-semibold').first();
    await expect(bid).not.toBeEmpty();
    const price = shownAmount((await bid.textContent()) ?? '');
    expect(shownAmount(await priceField.inputValue())).not.toBe(price);
    await bid.click();
    await expect.poll(async () => shownAmount(await priceField.inputValue())).toBe(price);
  }

  // The order widget's menu: the market type is its board, saved with it.
  await order.getByRole('button', { name: 'Order menu' }).click();
  const menu = page.getByTestId('order-element-menu');
  await expect(menu).toContainText('Standard trading. Settlement is completed in 2 business days (T+2).');
  await expect(menu.getByRole('radio', { name: /Regular Market/ })).toBeChecked();
  await menu.getByRole('radio', { name: /Cash Market/ }).check();
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();

  const placed = async () =>
    page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('[data-testid="widget-frame"]')].map((f) => ({
        left: f.style.left,
        top: f.style.top,
        channel: f.querySelector('[data-testid="widget-group-button"]')?.getAttribute('data-channel'),
        code: f.querySelector('[data-testid="stock-header"]')?.getAttribute('data-code'),
      })),
    );
  const before = await placed();
  expect(before.map((w) => [w.channel, w.code])).toEqual([
    ['3', 'ARSA'],
    ['3', 'ARSA'],
    ['3', 'ARSA'],
    ['', 'BKNU'],
  ]);
  await topBar(page).getByTestId('workspace-save').click();
  await expect(topBar(page).getByTestId('workspace-save')).toHaveCount(0);
  await page.reload();
  await expect(frames(page)).toHaveCount(4);
  for (const f of [first, second, order]) await expect(shownCode(f)).toHaveAttribute('data-code', 'ARSA');
  await expect(shownCode(lone)).toHaveAttribute('data-code', 'BKNU');
  expect(await placed()).toEqual(before);
  await order.getByRole('button', { name: 'Order menu' }).click();
  await expect(menu.getByRole('radio', { name: /Cash Market/ })).toBeChecked();
  await page.keyboard.press('Escape');
  // Loading the saved stocks sent nothing, so nothing was marked changed.
  await page.waitForTimeout(1200);
  await expect(topBar(page).getByTestId('workspace-save')).toHaveCount(0);
});

test('the running trade filter editor: search, choose and unchoose, chips with "+n", applied on close and kept after a reload', async ({ page }) => {
  await blankWorkspace(page);
  const tape = await addWidget(page, 'Running Trade');
  const filter = tape.getByTestId('running-trade-filter');
  await expect(filter).toHaveText('Running Trade');
  await filter.click();
  const search = tape.getByTestId('running-trade-filter-editor-search');
  await expect(search).toBeFocused();
  await expect(search).toHaveAttribute('placeholder', 'Search');
  const popup = page.locator('[data-search-popup]');
  await expect(popup.getByTestId('running-trade-filter-selection')).toHaveText('All stocks');

  await search.fill('Bank');
  for (const code of ['BKNU', 'BNDA', 'BRTA']) await popup.locator(`[data-stock-row="${code}"]`).click();
  await expect(popup.getByTestId('running-trade-filter-selected')).toHaveText(['BKNU', 'BNDA', 'BRTA']);
  await expect(popup.locator('[data-stock-row="BNDA"]')).toHaveAttribute('data-checked', 'true');
  // A second choice of the same stock takes it out again.
  await popup.locator('[data-stock-row="BNDA"]').click();
  await expect(popup.locator('[data-stock-row="BNDA"]')).toHaveAttribute('data-checked', 'false');
  await popup.getByTestId('running-trade-filter-selected').filter({ hasText: 'BKNU' }).getByRole('button').click();
  await expect(popup.getByTestId('running-trade-filter-selected')).toHaveText(['BRTA']);
  await popup.locator('[data-stock-row="BKNU"]').click();
  await popup.locator('[data-stock-row="BNKS"]').click();
  await page.keyboard.press('Escape');
  await expect(tape.getByTestId('running-trade-filter-editor')).toHaveCount(0);
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BRTA', 'BKNU']);
  await expect(tape.getByTestId('running-trade-more')).toHaveText('+1');

  // Only the chosen stocks' trades reach the tape, once it has switched from following every stock.
  await expect(async () => {
    await sim.control('POST', '/market/step', { count: 30 });
    await expect(tape.getByTestId('running-trade-row').first()).toBeVisible({ timeout: 1_000 });
    const codes = await tape.getByTestId('running-trade-row').locator('span:nth-child(2)').allTextContents();
    expect(codes.every((c) => ['BRTA', 'BKNU', 'BNKS'].includes(c))).toBe(true);
  }).toPass({ timeout: 20_000 });

  // A chip's remove button applies at once without opening the editor.
  await tape.getByTestId('running-trade-chip').filter({ hasText: 'BRTA' }).getByRole('button').click();
  await expect(tape.getByTestId('running-trade-filter-editor')).toHaveCount(0);
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BKNU', 'BNKS']);
  await expect(tape.getByTestId('running-trade-more')).toHaveCount(0);

  // The close button applies too; saved with the workspace, the filter comes back after a reload.
  await tape.getByTestId('running-trade-filter-open').click();
  await tape.getByTestId('running-trade-filter-editor-search').fill('PTRK');
  await page.locator('[data-search-popup] [data-stock-row="PTRK"]').click();
  await tape.getByTestId('running-trade-filter-editor-close').click();
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BKNU', 'BNKS']);
  await expect(tape.getByTestId('running-trade-more')).toHaveText('+1');
  // The filter reaches the widget's record 700 ms after the last change.
  await page.waitForTimeout(1200);
  await topBar(page).getByTestId('workspace-save').click();
  await expect(topBar(page).getByTestId('workspace-save')).toHaveCount(0);
  await page.reload();
  await expect(frames(page)).toHaveCount(1);
  await expect(frames(page).first().getByTestId('running-trade-chip')).toHaveText(['BKNU', 'BNKS']);
  await expect(frames(page).first().getByTestId('running-trade-more')).toHaveText('+1');
});

test('a new running trade widget follows every stock, and so does one whose chips were all removed', async ({ page }) => {
  await blankWorkspace(page);
  const tape = await addWidget(page, 'Running Trade');
  await expect(tape.getByTestId('running-trade-filter')).toHaveText('Running Trade');
  const stocksOnTape = async () => {
    await expect(async () => {
      await sim.control('POST', '/market/step', { count: 30 });
      expect(new Set(await tape.getByTestId('running-trade-row').locator('span:nth-child(2)').allTextContents()).size).toBeGreaterThan(1);
    }).toPass({ timeout: 20_000 });
  };
  await stocksOnTape();

  await tape.getByTestId('running-trade-filter').click();
  await tape.getByTestId('running-trade-filter-editor-search').fill('BKNU');
  await page.locator('[data-search-popup] [data-stock-row="BKNU"]').click();
  await tape.getByTestId('running-trade-filter-editor-close').click();
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BKNU']);
  await tape.getByTestId('running-trade-chip').getByRole('button').click();
  await expect(tape.getByTestId('running-trade-filter')).toHaveText('Running Trade');
  await stocksOnTape();
});

test('a widget reload button rests 2 s after each press', async ({ page }) => {
  await blankWorkspace(page);
  const research = await addWidget(page, 'Research');
  const reload = research.getByTestId('widget-reload');
  await expect(reload).toBeEnabled();
  await reload.click();
  await expect(reload).toBeDisabled();
  await expect(reload).toBeEnabled({ timeout: 3000 });
});
