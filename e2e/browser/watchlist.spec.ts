import { expect, test, type Page } from '../support/test';
import { signIn, unlockTrading } from '../support/market';
import { useRoutedSim } from '../support/sim';
import { dragTo } from '../support/workspace';
import { savedWidgetData, seedWatchlistWorkspace } from '../support/workspaces';

const sim = useRoutedSim({ port: 0 });

const widget = (page: Page) => page.getByTestId('widget-frame').filter({ has: page.getByTestId('watchlist-widget') });
const rows = (page: Page) => widget(page).getByTestId('watchlist-row');
const selector = (page: Page) => widget(page).getByTestId('watchlist-selector');
// The selector's list and the sort menu float above the page, outside the widget.
const options = (page: Page) => page.getByTestId('watchlist-option');

async function addCompany(page: Page, code: string) {
  const search = widget(page).getByTestId('watchlist-editor-search');
  await search.fill(code);
  await page.locator(`[data-search-popup] [data-stock-row="${code}"]`).click();
  await expect(search).toHaveValue('');
}

test('watchlists are created, filled, sorted, emptied, renamed and deleted from the widget', async ({ page }) => {
  const token = await seedWatchlistWorkspace(sim);
  await signIn(page, sim);
  // No saved list: the widget opens the first one.
  await expect(selector(page)).toHaveText('Favorit');
  await expect(rows(page)).toHaveCount(4);
  await expect(rows(page).first()).toHaveAttribute('data-code', 'BKNU');

  await selector(page).click();
  await expect(options(page)).toHaveText(['Favorit', 'Perbankan']);
  await page.getByTestId('watchlist-create').click();
  const dialog = page.getByTestId('watchlist-name-dialog');
  await expect(page.getByRole('heading', { name: 'Create Favorites' })).toBeVisible();
  await expect(dialog.getByTestId('watchlist-name-submit')).toBeDisabled();
  await dialog.getByPlaceholder('ex. Saham LQ45').fill('Pilihan Saya');
  await dialog.getByTestId('watchlist-name-submit').click();
  await expect(dialog).toBeHidden();
  await expect(selector(page)).toHaveText('Pilihan Saya');
  await expect(widget(page).getByTestId('watchlist-empty')).toHaveText('Your watchlist is empty');

  await widget(page).getByTestId('watchlist-add').click();
  await addCompany(page, 'CIPT');
  await addCompany(page, 'ARSA');
  await addCompany(page, 'TMBR');
  // Choosing a company already in the copy takes it out again.
  await addCompany(page, 'TMBR');
  await widget(page).getByTestId('watchlist-editor-search').press('Escape');
  await expect(rows(page)).toHaveCount(2);
  await expect(rows(page).nth(0)).toHaveAttribute('data-code', 'CIPT');
  await expect(rows(page).nth(1)).toHaveAttribute('data-code', 'ARSA');

  const puts: string[] = [];
  page.on('request', (r) => {
    if (r.method() === 'PUT' && /\/workspace\/watchlist\/[^/]+$/.test(r.url())) puts.push(r.postData() ?? '');
  });
  await widget(page).getByTestId('watchlist-sort').click();
  const menu = page.getByTestId('watchlist-sort-menu');
  // Two choices within 500 ms: saved once, together.
  const saved = page.waitForResponse((r) => r.request().method() === 'PUT' && /\/workspace\/watchlist\/[^/]+$/.test(r.url()));
  await menu.getByRole('button', { name: 'Price Change' }).click();
  await menu.getByRole('button', { name: 'Descending' }).click();
  await saved;
  await page.waitForTimeout(700);
  expect(puts.map((p) => JSON.parse(p).sortBy)).toEqual(['change_desc']);
  await expect(menu.getByRole('button', { name: 'Price Change' })).toHaveAttribute('data-checked', 'true');
  await expect(menu.getByRole('button', { name: 'Descending' })).toHaveAttribute('data-checked', 'true');
  // Closing the menu right after a choice saves it at once.
  await menu.getByRole('button', { name: 'Alphabet' }).click();
  await page.mouse.click(900, 700);
  await expect(menu).toBeHidden();
  await expect(rows(page).nth(0)).toHaveAttribute('data-code', 'CIPT');
  await expect(rows(page).nth(1)).toHaveAttribute('data-code', 'ARSA');
  expect(puts.map((p) => JSON.parse(p).sortBy)).toEqual(['change_desc', 'alphabet_desc']);

  await rows(page).nth(0).hover();
  await rows(page).nth(0).getByTestId('watchlist-row-delete').click();
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).nth(0)).toHaveAttribute('data-code', 'ARSA');
  expect(JSON.parse(puts.at(-1)!)).toEqual({ items: ['ARSA'], name: 'Pilihan Saya', sortBy: 'alphabet_desc' });

  await selector(page).click();
  await options(page).filter({ hasText: 'Pilihan Saya' }).getByTestId('watchlist-option-edit').click();
  await expect(page.getByRole('heading', { name: 'Update Favorites' })).toBeVisible();
  await expect(dialog.getByPlaceholder('ex. Saham LQ45')).toHaveValue('Pilihan Saya');
  await dialog.getByPlaceholder('ex. Saham LQ45').fill('Tambang Saya');
  await dialog.getByTestId('watchlist-name-submit').click();
  await expect(selector(page)).toHaveText('Tambang Saya');

  // The open list is kept in the widget's settings, saved with the workspace, and opens again after a reload.
  const openId = await widget(page).getByTestId('watchlist-widget').getAttribute('data-fav-id');
  await expect.poll(async () => (await savedWidgetData(sim, token))?.favId, { timeout: 10_000 }).toBe(openId);
  await page.reload();
  await expect(selector(page)).toHaveText('Tambang Saya');

  await selector(page).click();
  await options(page).filter({ hasText: 'Tambang Saya' }).getByTestId('watchlist-option-delete').click();
  const confirm = page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete?' });
  await confirm.getByRole('button', { name: 'OK' }).click();
  await expect(selector(page)).toHaveText('Favorit');
  await selector(page).click();
  await expect(options(page)).toHaveText(['Favorit', 'Perbankan']);
});

test('a chosen Portfolio list waits for the trading session, joins in second place after the PIN and leaves with the session', async ({ page }) => {
  const token = await seedWatchlistWorkspace(sim, { favId: 'portfolio' });
  await signIn(page, sim);
  // Saved on the Portfolio list, but no trading session yet: the list shows empty and the choice stays.
  await selector(page).click();
  await expect(options(page)).toHaveText(['Favorit', 'Perbankan']);
  await page.mouse.click(900, 700);
  await expect(selector(page)).toHaveText('My Favorites');
  await expect(rows(page)).toHaveCount(0);
  await page.reload();
  await expect(selector(page)).toHaveText('My Favorites');
  expect((await savedWidgetData(sim, token))?.favId).toBe('portfolio');

  // Once the session is there, the Portfolio list shows.
  await unlockTrading(page);
  await expect(selector(page)).toHaveText('Portfolio');
  await expect(rows(page).first()).toBeVisible();
  await selector(page).click();
  await expect(options(page)).toHaveText(['Favorit', 'Portfolio', 'Perbankan']);
  // The built-in list can be neither renamed nor deleted.
  await expect(options(page).nth(1).getByTestId('watchlist-option-edit')).toHaveCount(0);
  await options(page).nth(1).getByRole('button', { name: 'Portfolio' }).click();
  await expect(selector(page)).toHaveText('Portfolio');
  await expect(rows(page).first()).toBeVisible();
  await expect(widget(page).getByTestId('watchlist-add')).toHaveCount(0);

  // Without a channel a row opens the company window.
  const code = await rows(page).first().getAttribute('data-code');
  await rows(page).first().click();
  await expect(page.getByTestId('company-window')).toBeVisible();
  await expect(page.getByTestId('company-window')).toContainText(code!);
  await page.keyboard.press('Escape');

  await page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' }).click();
  await page.getByRole('dialog').filter({ hasText: 'Are you sure want to logout trading?' }).getByRole('button', { name: 'OK' }).click();
  await expect(selector(page)).toHaveText('Favorit');
  await selector(page).click();
  await expect(options(page)).toHaveText(['Favorit', 'Perbankan']);
  await page.keyboard.press('Escape');
  // The view shows the first list meanwhile, but the saved choice stays Portfolio: a move saves the widget.
  const stored = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/workspace/workspaces'), { timeout: 10_000 });
  await dragTo(page, widget(page), { x: 200, y: 120 });
  expect((await stored).status()).toBe(200);
  expect((await savedWidgetData(sim, token))?.favId).toBe('portfolio');
  await unlockTrading(page);
  await expect(selector(page)).toHaveText('Portfolio');
});

test('a new list whose answer passes the bound frees its dialog, says it failed, keeps the name typed, and the lists are read again', async ({ page }) => {
  await page.clock.install();
  await seedWatchlistWorkspace(sim);
  await signIn(page, sim);
  await expect(selector(page)).toHaveText('Favorit');
  // sim makes the list at once and holds its answer back.
  await sim.delay({ path: '/workspace/watchlist', method: 'POST', ms: 20_000 });
  await selector(page).click();
  await page.getByTestId('watchlist-create').click();
  const dialog = page.getByTestId('watchlist-name-dialog');
  const name = dialog.getByPlaceholder('ex. Saham LQ45');
  await name.fill('Pilihan Saya');
  await dialog.getByTestId('watchlist-name-submit').click();
  await expect(dialog.getByTestId('watchlist-name-submit')).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeVisible();
  await page.clock.runFor(30_000);
  await expect(page.getByText('Something went wrong')).toBeVisible();
  await expect(name).toHaveValue('Pilihan Saya');
  await expect(dialog.getByTestId('watchlist-name-submit')).toBeEnabled();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  // The selector's list stayed open under the dialog; the server made the list, and it is read again.
  await expect(options(page)).toHaveText(['Favorit', 'Perbankan', 'Pilihan Saya']);
});
