import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, routeAllToSim, signIn, unlockTrading } from '../support/market';
import { startSim, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

async function openBuyForm(page: Page) {
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await win.getByRole('textbox', { name: 'Stock code' }).fill('BKNU');
  await page.keyboard.press('Enter');
  const form = win.getByTestId('order-form');
  await expect(form).toBeVisible();
  return form;
}

const chips = (page: Page) => page.getByTestId('company-window').getByTestId('order-form').getByTestId('quantity-shortcuts').getByTestId('shortcut-chip');

test('a shortcut set is created, reordered by dragging, kept by the server and used in the order form', async ({ page, context }) => {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await signIn(page, sim);
  await unlockTrading(page);
  let form = await openBuyForm(page);
  const lot = () => page.getByTestId('company-window').getByTestId('order-form').locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');

  // The built-in "Percentage" set is in use at first.
  await expect(chips(page)).toHaveText(['10% B', '50% B', '100% B', '50% S', '100% S']);

  await form.getByRole('button', { name: 'Choose quantity shortcuts' }).click();
  const chooser = page.getByTestId('shortcut-chooser');
  await expect(chooser.getByTestId('shortcut-card')).toHaveCount(2);
  // Built-in sets can be used but neither edited nor deleted; the set in use cannot be chosen again.
  await expect(chooser.getByRole('button', { name: 'Delete shortcut' })).toHaveCount(0);
  await expect(chooser.getByTestId('shortcut-card').first().getByRole('button', { name: 'Use' })).toBeDisabled();

  await page.getByTestId('shortcut-create').click();
  const editor = page.getByTestId('shortcut-editor');
  await expect(page.getByRole('heading', { name: 'Create Shortcut' })).toBeVisible();
  const submit = editor.getByTestId('shortcut-submit');
  await expect(submit).toHaveText('Submit');
  await expect(submit).toBeDisabled();
  await editor.getByTestId('shortcut-name-input').fill('Small Steps');
  const rows = editor.getByTestId('shortcut-row');
  await rows.nth(0).getByRole('combobox', { name: 'Type' }).selectOption('fixed');
  await rows.nth(0).getByRole('spinbutton', { name: 'Value' }).fill('7');
  await rows.nth(0).getByRole('button', { name: 'Add row' }).click();
  await rows.nth(1).getByRole('combobox', { name: 'Type' }).selectOption('delta');
  await rows.nth(1).getByRole('spinbutton', { name: 'Value' }).fill('');
  await expect(submit).toBeDisabled();
  await rows.nth(1).getByRole('spinbutton', { name: 'Value' }).fill('3');
  await expect(rows.nth(1).getByTestId('shortcut-chip')).toHaveText('+3');
  await submit.click();
  await expect(page.getByText('Successfully create shortcut')).toBeVisible();
  await expect(editor).toHaveCount(0);

  const mine = chooser.getByTestId('shortcut-card').filter({ hasText: 'Small Steps' });
  await expect(mine.getByTestId('shortcut-chip')).toHaveText(['7', '+3']);
  await mine.getByRole('button', { name: 'Use' }).click();
  await expect(chooser).toHaveCount(0);
  await expect(chips(page)).toHaveText(['7', '+3']);

  // Chips set and step the lots; held down, a chip repeats.
  await chips(page).nth(0).click();
  await expect(lot()).toHaveValue('7');
  await chips(page).nth(1).click();
  await expect(lot()).toHaveValue('10');
  await chips(page).nth(1).hover();
  await page.mouse.down();
  await page.waitForTimeout(700);
  await page.mouse.up();
  const held = Number((await lot().inputValue()).replace(/,/g, ''));
  expect(held).toBeGreaterThanOrEqual(16);

  // Edited: the second row dragged onto the first takes its place.
  await form.getByRole('button', { name: 'Choose quantity shortcuts' }).click();
  await mine.getByRole('button', { name: 'Edit shortcut' }).click();
  await expect(page.getByRole('heading', { name: 'Update Shortcut' })).toBeVisible();
  await expect(editor.getByTestId('shortcut-name-input')).toHaveValue('Small Steps');
  await rows.nth(1).getByTestId('shortcut-row-handle').dragTo(rows.nth(0));
  await expect(rows.getByTestId('shortcut-chip')).toHaveText(['+3', '7']);
  await expect(submit).toHaveText('Update');
  await submit.click();
  await expect(page.getByText('Successfully update shortcut')).toBeVisible();
  await expect(mine.getByTestId('shortcut-chip')).toHaveText(['+3', '7']);
  await page.keyboard.press('Escape');

  // After a reload the set comes from the server and is still the one in use.
  await page.reload();
  await expect(page.getByTestId('top-bar')).toBeVisible();
  // The trading session may come back by itself after a reload; only without it is the PIN asked for.
  const logout = page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' });
  if (!(await logout.waitFor({ timeout: 8_000 }).then(() => true, () => false))) await unlockTrading(page);
  form = await openBuyForm(page);
  await expect(chips(page)).toHaveText(['+3', '7']);

  // Deleted after the question: the bar falls back to the first built-in set.
  await form.getByRole('button', { name: 'Choose quantity shortcuts' }).click();
  await mine.getByRole('button', { name: 'Delete shortcut' }).click();
  await page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete this shortcut?' }).getByRole('button', { name: 'OK' }).click();
  await expect(page.getByText('Successfully delete shortcut')).toBeVisible();
  await expect(mine).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(chips(page)).toHaveText(['10% B', '50% B', '100% B', '50% S', '100% S']);
});

test('the chooser stays while a delete is on its way: Escape meanwhile closes nothing', async ({ page, context }) => {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  const created = await fetch(`${sim.baseUrl}/api/workspace/shortcut`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${await apiToken(sim)}` },
    body: JSON.stringify({ name: 'Small Steps', items: [{ type: 'fixed', value: 7 }] }),
  });
  const id = String(((await created.json()) as { data: { id: string | number } }).data.id);
  await signIn(page, sim);
  await unlockTrading(page);
  const form = await openBuyForm(page);
  await sim.delay({ path: `/workspace/shortcut/${id}`, method: 'DELETE', ms: 1500 });
  await form.getByRole('button', { name: 'Choose quantity shortcuts' }).click();
  const chooser = page.getByTestId('shortcut-chooser');
  await chooser.getByTestId('shortcut-card').filter({ hasText: 'Small Steps' }).getByRole('button', { name: 'Delete shortcut' }).click();
  await page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete this shortcut?' }).getByRole('button', { name: 'OK' }).click();
  await page.keyboard.press('Escape');
  await expect(page.getByText('Successfully delete shortcut')).toBeVisible();
  await expect(chooser).toBeVisible();
  await expect(chooser.getByTestId('shortcut-card').filter({ hasText: 'Small Steps' })).toHaveCount(0);
});
