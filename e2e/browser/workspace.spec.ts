import { expect, test, type Page } from '../support/test';
import { signIn } from '../support/market';
import { dragTo, placeOf } from '../support/workspace';
import { DEMO_USERS, routeSandboxToSim, useRoutedSim } from '../support/sim';

const sim = useRoutedSim({ port: 0 });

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

test('after the first save of a new workspace, each later change brings Save back and the next save stores it', async ({ page }) => {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const bearer = bearerOf(page);
  await signIn(page, sim);
  await expect(pickerButton(page)).toHaveText('Quick Trade');
  await pickerButton(page).click();
  await picker(page).getByTestId('blank-space-card').click();
  const addWidget = async (key: string) => {
    await topBar(page).getByTestId('add-widget-button').click();
    await page.getByTestId('add-widget-panel').locator(`[data-key="${key}"]`).click();
  };
  await addWidget('order_book');
  const frames = page.getByTestId('widget-frame');
  await expect(frames).toHaveCount(1);
  const save = topBar(page).getByTestId('workspace-save');
  await save.click();
  await expect(save).toHaveCount(0);

  const stored = async () => {
    const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { Authorization: bearer() } });
    const body = (await res.json()) as { data: { isTemplate?: boolean; widgets: { name: string; x: number; y: number }[] }[] };
    const own = body.data.filter((w) => !w.isTemplate);
    expect(own).toHaveLength(1);
    return own[0]!.widgets.map(({ name, x, y }) => ({ name, x, y }));
  };
  const shown = async () => Promise.all((await frames.all()).map(async (f) => placeOf(f)));
  // Saves are answered slowly, so the automatic save's Save button stays long enough to be seen.
  await sim.delay({ ms: 1500, method: 'POST', path: '/workspace/workspaces' });
  const changes = [
    () => dragTo(page, frames.first(), { x: 300, y: 200 }),
    () => addWidget('chart'),
    () => dragTo(page, frames.last(), { x: 40, y: 420 }),
  ];
  for (const change of changes) {
    await change();
    await expect(save).toBeVisible({ timeout: 6000 });
    await expect(save).toHaveCount(0, { timeout: 6000 });
    const at = await shown();
    expect((await stored()).map(({ x, y }) => ({ x, y }))).toEqual(at.map(({ x, y }) => ({ x, y })));
  }
  expect((await stored()).map((w) => w.name)).toEqual(['order_book', 'chart']);
  expect(errors).toEqual([]);
});

test('the picker by keyboard: the templates are one Tab stop, the arrows move between the cards, Enter chooses', async ({ page }) => {
  await signIn(page, sim);
  await pickerButton(page).focus();
  await page.keyboard.press('Enter');
  await expect(picker(page)).toBeVisible();
  const blank = picker(page).getByRole('button', { name: 'Blank Space', exact: true });
  const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim());
  for (let i = 0; i < 8 && (await focusedText()) !== 'Blank Space'; i++) await page.keyboard.press('Tab');
  await expect(blank).toBeFocused();
  // One stop: the next Tab leaves the templates.
  await page.keyboard.press('Tab');
  expect(await page.evaluate(() => !!document.activeElement?.closest('[data-testid="template-card"], [data-testid="blank-space-card"]'))).toBe(false);
  await page.keyboard.press('Shift+Tab');
  await expect(blank).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(picker(page).getByRole('button', { name: 'Quick Trade', exact: true })).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(picker(page).getByRole('button', { name: 'Two Order Books', exact: true })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(picker(page)).toBeHidden();
  await expect(pickerButton(page)).toHaveText('Two Order Books');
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
  await picker(page).getByTestId('template-card').filter({ hasText: 'Two Order Books' }).getByRole('button', { name: 'Two Order Books', exact: true }).click();
  await expect(nav.getByRole('button', { name: 'Workspace' })).toHaveAttribute('aria-current', 'page');
  await expect(pickerButton(page)).toHaveText('Two Order Books');
});

// A 1 x 1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

/** The bearer the page sends for the workspace calls. */
function bearerOf(page: Page): () => string {
  let bearer = '';
  page.on('request', (r) => {
    const auth = r.headers()['authorization'];
    if (auth && r.url().includes('/workspace/workspaces')) bearer = auth;
  });
  return () => bearer;
}

test('template editing is a research user\'s: rina uploads a thumbnail, a plain user sees no control and sim refuses him', async ({ page, browser }) => {
  await signIn(page, sim, DEMO_USERS.research);
  await pickerButton(page).click();
  const quick = picker(page).getByTestId('template-card').filter({ hasText: 'Quick Trade' });
  await expect(quick.getByRole('button', { name: 'Edit template' })).toBeVisible();
  await quick.getByTitle('Upload Thumbnail').click();
  const upload = page.getByRole('dialog').filter({ hasText: 'Upload Thumbnail' });
  await upload.locator('input[type=file]').setInputFiles({ name: 'quick.png', mimeType: 'image/png', buffer: PNG });
  await upload.getByRole('button', { name: 'Submit' }).click();
  await expect(upload).toBeHidden();
  await expect(page.locator('[data-variant=success]')).toContainText('Thumbnail uploaded');
  const thumb = quick.locator('img');
  await expect(thumb).toHaveAttribute('src', /\/__sim\/media\/thumbnail\/\d+\.png$/);
  const src = await thumb.getAttribute('src');
  expect((await fetch(src!)).status).toBe(200);

  const context = await browser.newContext();
  await routeSandboxToSim(context, sim);
  const plain = await context.newPage();
  const bearer = bearerOf(plain);
  await signIn(plain, sim);
  await pickerButton(plain).click();
  const card = picker(plain).getByTestId('template-card').filter({ hasText: 'Quick Trade' });
  await expect(card.locator('img')).toHaveAttribute('src', src!);
  for (const name of ['Edit template', 'Delete template', 'Upload Thumbnail', 'Save as Template']) {
    await expect(picker(plain).getByRole('button', { name })).toHaveCount(0);
  }
  await expect(card.getByTitle('Upload Thumbnail')).toHaveCount(0);

  const list = (await (await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { Authorization: bearer() } })).json()) as {
    data: { id: string; name: string; isTemplate?: boolean }[];
  };
  const templateId = list.data.find((w) => w.isTemplate && w.name === 'Quick Trade')!.id;
  const refused = await fetch(`${sim.baseUrl}/api/workspace/workspaces/template`, {
    method: 'POST',
    headers: { Authorization: bearer(), 'Content-Type': 'application/json' },
    body: JSON.stringify({ id: templateId, name: 'Mine now', widgets: [] }),
  });
  expect(refused.status).toBe(403);
  expect(((await refused.json()) as { message: string }).message).toBe('Only research users may change workspace templates');
  await context.close();
});
