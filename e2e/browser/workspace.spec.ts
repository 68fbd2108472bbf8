import { expect, test, type Page } from '@playwright/test';
import { signIn } from '../support/market';
import { DEMO_USERS, routeSandboxApi, routeSandboxStreams, startSim, type Sim } from '../support/sim';

let sim: Sim;

test.beforeAll(async () => {
  sim = await startSim({ port: 0 });
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async ({ context }) => {
  await sim.reset();
  await routeSandboxApi(context, sim);
  await routeSandboxStreams(context, sim);
});

const topBar = (page: Page) => page.getByTestId('top-bar');
const pickerButton = (page: Page) => topBar(page).getByTestId('workspace-picker-button');
const picker = (page: Page) => page.getByTestId('workspace-picker');

test('a new workspace is saved from the top bar, found again after a reload, renamed and deleted', async ({ page }) => {
  await signIn(page, sim);
  // The user has no workspace of his own yet: the first template is selected, its order book and order form drawn.
  await expect(pickerButton(page)).toHaveText('Quick Trade');
  await expect(page.getByTestId('widget-frame')).toHaveCount(2);
  await expect(page.getByTestId('stock-header')).toHaveCount(2);
  for (const header of await page.getByTestId('stock-header').all()) await expect(header).toHaveAttribute('data-code', 'BKNU');
  await expect(page.getByTestId('workspace-empty')).toHaveCount(0);
  await expect(topBar(page).getByTestId('workspace-save')).toHaveCount(0);

  await pickerButton(page).click();
  await expect(picker(page).getByTestId('template-card')).toHaveText([/Quick Trade/, /Two Order Books/]);
  await expect(picker(page)).toContainText('You dont have any saved workspace');
  // Template marks are for research users.
  await expect(picker(page).getByText('S', { exact: true })).toHaveCount(0);
  await picker(page).getByTestId('blank-space-card').click();
  await expect(picker(page)).toBeHidden();
  await expect(pickerButton(page)).toHaveText('Untitled');

  const save = topBar(page).getByTestId('workspace-save');
  await expect(save).toHaveClass(/dai-btn-primary/);
  await save.click();
  await expect(save).toHaveCount(0);

  await page.reload();
  await expect(page.getByTestId('main-layout')).toBeVisible();
  await expect(pickerButton(page)).toHaveText('Untitled');
  await pickerButton(page).click();
  const row = picker(page).getByTestId('saved-workspace');
  await expect(row).toHaveCount(1);
  await expect(row).not.toContainText('Unsaved');
  await expect(row).toContainText(/\w{3} \d{2}, \d{4}/);

  await row.getByRole('button', { name: 'Edit workspace', exact: true }).click();
  const form = page.getByTestId('workspace-meta-form');
  await expect(page.getByRole('heading', { name: 'Update Workspace' })).toBeVisible();
  await form.getByPlaceholder('ex. Saham LQ45').fill('Banks');
  await form.getByRole('button', { name: 'Submit' }).click();
  await expect(form).toBeHidden();
  await expect(row).toContainText('Banks');
  await expect(pickerButton(page)).toHaveText('Banks');

  await row.getByRole('button', { name: 'Delete workspace', exact: true }).click();
  const confirm = page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete this workspace?' });
  await confirm.getByRole('button', { name: 'OK' }).click();
  await expect(picker(page)).toContainText('You dont have any saved workspace');
  await expect(pickerButton(page)).toHaveText('Quick Trade');
});

test('choosing a workspace from another page goes back to "/"; a research user sees the template marks', async ({ page }) => {
  await signIn(page, sim, DEMO_USERS.research);
  const nav = page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });
  await nav.getByRole('button', { name: 'Watchlist' }).click();
  await expect(nav.getByRole('button', { name: 'Watchlist' })).toHaveAttribute('aria-current', 'page');
  await pickerButton(page).click();
  const quick = picker(page).getByTestId('template-card').filter({ hasText: 'Quick Trade' });
  await expect(quick.getByText('S', { exact: true })).toBeVisible();
  await expect(quick.getByText('R', { exact: true })).toBeVisible();
  await picker(page).getByTestId('template-card').filter({ hasText: 'Two Order Books' }).locator('.line-clamp-2').click();
  await expect(nav.getByRole('button', { name: 'Workspace' })).toHaveAttribute('aria-current', 'page');
  await expect(pickerButton(page)).toHaveText('Two Order Books');
});
