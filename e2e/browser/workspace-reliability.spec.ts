import { expect, test, type BrowserContext, type Page } from '../support/test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { signIn, type DemoUser } from '../support/market';
import { dragTo, placeOf } from '../support/workspace';
import { startSandboxProxy, type SandboxProxy } from '../support/sandboxProxy';
import { DEMO_USERS, routeSandboxApi, routeSandboxStreams, startSim, type Sim } from '../support/sim';

// Tokens repeat for one seed, so a sim started again signs the same user in with the same token: the page's
// session stays valid across the restart, as it would against a back end that keeps its sessions.
const SEED = 4242;

let dataDir: string;
let sim: Sim;

const start = (port: number) => startSim({ port, seed: SEED, extraArgs: ['--data', dataDir] });

test.beforeEach(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'vantrel-ws-'));
  sim = await start(0);
});

test.afterEach(async () => {
  await sim?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

const topBar = (page: Page) => page.getByTestId('top-bar');
const pickerButton = (page: Page) => topBar(page).getByTestId('workspace-picker-button');
const saveButton = (page: Page) => topBar(page).getByTestId('workspace-save');

interface Stored {
  id: string;
  name: string;
  isTemplate?: boolean;
  widgets: { id: string; name: string; x: number; y: number; w: number; h: number; data?: unknown }[];
}

async function routed(context: BrowserContext) {
  await routeSandboxApi(context, sim);
  await routeSandboxStreams(context, sim);
}

/** Signs in and keeps the bearer the page sends, to read sim's records as the page's user. */
async function openSignedIn(context: BrowserContext, user?: DemoUser): Promise<{ page: Page; bearer: () => string; errors: string[] }> {
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  let bearer = '';
  page.on('request', (r) => {
    const auth = r.headers()['authorization'];
    if (auth && r.url().includes('/workspace/workspaces')) bearer = auth;
  });
  await signIn(page, sim, user);
  await expect(pickerButton(page)).not.toHaveText('Select Workspace');
  return { page, bearer: () => bearer, errors };
}

async function ownWorkspaces(bearer: string): Promise<Stored[]> {
  const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { Authorization: bearer } });
  expect(res.status).toBe(200);
  const body = (await res.json()) as { data: Stored[] };
  return body.data.filter((w) => !w.isTemplate);
}

async function seedWorkspace(bearer: string, workspace: Omit<Stored, 'id'>): Promise<Stored> {
  const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { Authorization: bearer, 'Content-Type': 'application/json' },
    body: JSON.stringify(workspace),
  });
  expect(res.status).toBe(200);
  return ((await res.json()) as { data: Stored }).data;
}

/** Starts sim again on the same port and data folder; the page is kept off the network meanwhile. */
async function restartSim(context: BrowserContext, browserContext: () => Promise<BrowserContext>) {
  await context.setOffline(true);
  const port = sim.port;
  sim = await start(port);
  // The first sign-in of the new run draws the token the page already holds.
  const other = await browserContext();
  await routed(other);
  await signIn(await other.newPage(), sim);
  await other.close();
  await context.setOffline(false);
}

test('sim going away before a save: the workspace stays unsaved, and the next save stores it once', async ({ context, browser }) => {
  await routed(context);
  const { page, bearer, errors } = await openSignedIn(context);

  await pickerButton(page).click();
  const picker = page.getByTestId('workspace-picker');
  await picker.getByTestId('blank-space-card').click();
  await pickerButton(page).click();
  await picker.getByTestId('saved-workspace').getByRole('button', { name: 'Edit workspace', exact: true }).click();
  const form = page.getByTestId('workspace-meta-form');
  await form.getByPlaceholder('ex. Saham LQ45').fill('Banks');
  await form.getByRole('button', { name: 'Submit' }).click();
  await expect(form).toBeHidden();
  await page.keyboard.press('Escape');
  await expect(picker).toBeHidden();
  await expect(pickerButton(page)).toHaveText('Banks');

  await sim.stop();
  await saveButton(page).click();
  await expect(page.locator('[data-variant=error]').first()).toBeVisible();
  await expect(saveButton(page)).toBeVisible();
  await expect(saveButton(page)).toBeEnabled();

  await restartSim(context, () => browser.newContext());
  expect(await ownWorkspaces(bearer())).toEqual([]);
  await saveButton(page).click();
  await expect(saveButton(page)).toHaveCount(0);
  const stored = await ownWorkspaces(bearer());
  expect(stored.map((w) => w.name)).toEqual(['Banks']);
  expect(errors).toEqual([]);
});

test('sim going away while a save is in flight: the workspace shows Save again, and the next edit is saved by itself with every edit', async ({ context, browser }) => {
  // Two sim restarts, a held save and the waits for Save: on two loaded cores that ran past one test's budget.
  test.slow();
  const widget = { id: '0c9b8a7d-6e5f-4a3b-9c2d-1e0f9a8b7c6d', name: 'order_book', x: 60, y: 40, w: 330, h: 400, z: 10, data: { share: 'BKNU' } };
  const second = { id: '3d4e5f60-7a8b-4c9d-8e0f-1a2b3c4d5e6f', name: 'order_book', x: 500, y: 40, w: 330, h: 400, z: 11, data: {} };
  const kept = { id: '1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d', name: 'retired_kind', x: 900, y: 40, w: 325, h: 396, z: 12, data: {} };
  // Seeded in a run of its own, so that the page's sign-in is the first of the next run (see restartSim).
  const seeder = await browser.newContext();
  await routed(seeder);
  const seeding = await openSignedIn(seeder);
  const seeded = await seedWorkspace(seeding.bearer(), { name: 'Desk', widgets: [widget, second, kept] });
  await seeder.close();
  await sim.stop();
  sim = await start(sim.port);

  await routed(context);
  const { page, bearer, errors } = await openSignedIn(context);
  await pickerButton(page).click();
  await page.getByTestId('workspace-picker').getByTestId('saved-workspace').click();
  await expect(pickerButton(page)).toHaveText('Desk');
  const frame = (id: string) => page.locator(`[data-testid=widget-frame][data-widget-id="${id}"]`);
  await expect(frame(widget.id)).toBeVisible();

  // The save is held unapplied for 4 s; sim goes away before that, so the server never gets it.
  await sim.delay({ ms: 4000, method: 'POST', path: '/workspace/workspaces', hold: 'request' });
  const sent = page.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/api/workspace/workspaces'), { timeout: 10_000 });
  await dragTo(page, frame(widget.id), { x: 200, y: 120 });
  const first = await placeOf(frame(widget.id));
  await sent;
  await sim.stop();
  await expect(saveButton(page)).toBeVisible({ timeout: 10_000 });
  await expect(saveButton(page)).toBeEnabled();

  await restartSim(context, () => browser.newContext());
  expect((await ownWorkspaces(bearer()))[0]!.widgets[0]).toMatchObject({ id: widget.id, x: widget.x, y: widget.y });
  // A second edit, of another widget, while the first is still unsaved: its automatic save carries both.
  await dragTo(page, frame(second.id), { x: 560, y: 150 });
  const last = await placeOf(frame(second.id));
  await expect(saveButton(page)).toHaveCount(0, { timeout: 10_000 });

  const stored = await ownWorkspaces(bearer());
  expect(stored).toHaveLength(1);
  expect(stored[0]!.id).toBe(seeded.id);
  expect(stored[0]!.widgets).toEqual([
    expect.objectContaining({ id: widget.id, x: first.x, y: first.y }),
    expect.objectContaining({ id: second.id, x: last.x, y: last.y }),
    expect.objectContaining({ id: kept.id, name: 'retired_kind', x: 900, y: 40 }),
  ]);
  expect(errors).toEqual([]);
});

test('two pages on one workspace: edits in both, the last save wins whole and the page that saved over the other is told, and neither page throws', async ({ context }) => {
  await routed(context);
  const first = await openSignedIn(context);
  const left = { id: '6f5e4d3c-2b1a-4098-8776-655443322110', name: 'order_book', x: 40, y: 30, w: 330, h: 400, z: 10, data: { share: 'BKNU' } };
  const right = { id: '7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c2d', name: 'order_book', x: 700, y: 30, w: 330, h: 400, z: 11, data: {} };
  // A kind this build does not draw is still kept through every save.
  const retired = { id: 'b7d8f5a2-8a55-4d9b-9d3c-0d6c2f1e7a10', name: 'retired_kind', x: 40, y: 500, w: 325, h: 396, z: 12, data: {} };
  const seeded = await seedWorkspace(first.bearer(), { name: 'Desk', widgets: [left, right, retired] });
  await first.page.reload();
  const second = await openSignedIn(context);
  for (const { page } of [first, second]) {
    await pickerButton(page).click();
    await page.getByTestId('workspace-picker').getByTestId('saved-workspace').click();
    await expect(pickerButton(page)).toHaveText('Desk');
  }
  const frame = (page: Page, id: string) => page.locator(`[data-testid=widget-frame][data-widget-id="${id}"]`);
  // The automatic save, 3 s after the drag.
  const dragAndSave = async (page: Page, id: string, to: { x: number; y: number }) => {
    const answered = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/workspace/workspaces'), { timeout: 10_000 });
    await dragTo(page, frame(page, id), to);
    expect((await answered).status()).toBe(200);
    await expect(saveButton(page)).toHaveCount(0);
  };

  // The first page moves the left widget and saves; the second, which never reloaded, then moves the right one.
  await dragAndSave(first.page, left.id, { x: 120, y: 60 });
  expect((await ownWorkspaces(first.bearer()))[0]!.widgets[0]).toMatchObject({ id: left.id, x: 120, y: 60 });
  await dragAndSave(second.page, right.id, { x: 760, y: 90 });
  // The second page is told that its save went over the first page's.
  await expect(second.page.locator('[data-variant=warning]')).toContainText("Another window changed this workspace: this window's version was saved over it");
  await expect(first.page.locator('[data-variant=warning]')).toHaveCount(0);

  const stored = await ownWorkspaces(first.bearer());
  expect(stored).toHaveLength(1);
  expect(stored[0]!.id).toBe(seeded.id);
  expect(stored[0]!.widgets).toEqual([
    expect.objectContaining({ id: left.id, x: left.x, y: left.y }),
    expect.objectContaining({ id: right.id, x: 760, y: 90 }),
    expect.objectContaining({ id: retired.id, name: 'retired_kind', x: 40, y: 500 }),
  ]);
  // The first page shows its own state until it loads the list again.
  expect(await placeOf(frame(first.page, left.id))).toMatchObject({ x: 120, y: 60 });
  await first.page.reload();
  await expect(frame(first.page, left.id)).toBeVisible();
  expect(await placeOf(frame(first.page, left.id))).toMatchObject({ x: left.x, y: left.y });
  expect([...first.errors, ...second.errors]).toEqual([]);
});

const DESK_WIDGET = { id: '2b3c4d5e-6f70-4a81-9b2c-3d4e5f607182', name: 'order_book', x: 60, y: 40, w: 330, h: 400, z: 10, data: { share: 'BKNU' } };

/** Two seeded workspaces, "Desk" (with one widget) open in a signed-in page; `routedAlready` for a proxied context. */
async function onDesk(context: BrowserContext, routedAlready = false) {
  if (!routedAlready) await routed(context);
  const signedIn = await openSignedIn(context);
  const desk = await seedWorkspace(signedIn.bearer(), { name: 'Desk', widgets: [DESK_WIDGET] });
  await seedWorkspace(signedIn.bearer(), { name: 'Other', widgets: [] });
  const { page } = signedIn;
  await page.reload();
  await pickWorkspace(page, 'Desk');
  const frame = page.locator(`[data-testid=widget-frame][data-widget-id="${DESK_WIDGET.id}"]`);
  await expect(frame).toBeVisible();
  return { ...signedIn, desk, frame };
}

async function pickWorkspace(page: Page, name: string) {
  await pickerButton(page).click();
  await page.getByTestId('workspace-picker').getByTestId('saved-workspace').filter({ hasText: name }).click();
  await expect(pickerButton(page)).toHaveText(name);
}

const deskOnServer = async (bearer: string) => (await ownWorkspaces(bearer)).find((w) => w.name === 'Desk')!;

test('a widget moved and then left for another workspace within 1 s is saved', async ({ context }) => {
  const { page, bearer, frame, errors } = await onDesk(context);
  const started = Date.now();
  await dragTo(page, frame, { x: 300, y: 200 });
  const moved = await placeOf(frame);
  await pickWorkspace(page, 'Other');
  expect(Date.now() - started).toBeLessThan(3000);
  await expect.poll(async () => (await deskOnServer(bearer())).widgets[0], { timeout: 5000 }).toMatchObject({ x: moved.x, y: moved.y });
  await pickWorkspace(page, 'Desk');
  await expect(saveButton(page)).toHaveCount(0);
  expect(errors).toEqual([]);
});

test('after a failed automatic save the workspace stays unsaved, and the next edit is saved by itself', async ({ context }) => {
  const { page, bearer, frame, errors } = await onDesk(context);
  await sim.force({ path: '/workspace/workspaces', method: 'POST', status: 500, message: 'Database down' });
  const failed = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/workspace/workspaces'));
  await dragTo(page, frame, { x: 300, y: 200 });
  expect((await failed).status()).toBe(500);
  await expect(page.locator('[data-variant=error]').first()).toBeVisible();
  await expect(saveButton(page)).toBeVisible();
  expect((await deskOnServer(bearer())).widgets[0]).toMatchObject({ x: DESK_WIDGET.x, y: DESK_WIDGET.y });

  await dragTo(page, frame, { x: 350, y: 240 });
  const moved = await placeOf(frame);
  await expect(saveButton(page)).toHaveCount(0, { timeout: 8000 });
  expect((await deskOnServer(bearer())).widgets[0]).toMatchObject({ x: moved.x, y: moved.y });
  expect(errors).toEqual([]);
});

test.describe('requests that outlive the page', () => {
  let proxy: SandboxProxy;
  test.beforeEach(async () => {
    proxy = await startSandboxProxy(() => sim);
  });
  test.afterEach(async () => {
    await proxy.close();
  });

test('a widget moved and the page reloaded within 1 s is saved', async ({ browser }) => {
  const context = await proxy.newContext(browser);
  const { page, bearer, frame, errors } = await onDesk(context, true);
  await dragTo(page, frame, { x: 300, y: 200 });
  const moved = await placeOf(frame);
  await page.reload();
  await expect.poll(async () => (await deskOnServer(bearer())).widgets[0], { timeout: 5000 }).toMatchObject({ x: moved.x, y: moved.y });
  await expect(pickerButton(page)).toHaveText('Desk');
  await expect(page.locator(`[data-testid=widget-frame][data-widget-id="${DESK_WIDGET.id}"]`)).toBeVisible();
  expect(await placeOf(page.locator(`[data-testid=widget-frame][data-widget-id="${DESK_WIDGET.id}"]`))).toMatchObject({ x: moved.x, y: moved.y });
  expect(errors).toEqual([]);
  await context.close();
});

test('a workspace with about 100 KiB of widget data: a reload right after a move asks first, and staying keeps the move', async ({ browser }) => {
  const context = await proxy.newContext(browser);
  const signedIn = await openSignedIn(context);
  const { page, bearer, errors } = signedIn;
  // Seven widgets of a kind this build does not draw carry the bulk (sim takes 16 KiB of data per widget);
  // they are sent with every save of their workspace.
  const bulky = Array.from({ length: 7 }, (_, i) => ({
    id: `9e8d7c6b-5a49-4382-9170-6f5e4d3c2b${String(i).padStart(2, '0')}`,
    name: 'retired_kind',
    x: 40,
    y: 500,
    w: 325,
    h: 396,
    z: 11 + i,
    data: { notes: String(i).repeat(15 * 1024) },
  }));
  await seedWorkspace(bearer(), { name: 'Desk', widgets: [DESK_WIDGET, ...bulky] });
  await page.reload();
  await pickWorkspace(page, 'Desk');
  const frame = page.locator(`[data-testid=widget-frame][data-widget-id="${DESK_WIDGET.id}"]`);
  await expect(frame).toBeVisible();
  await dragTo(page, frame, { x: 300, y: 200 });
  const moved = await placeOf(frame);

  const asked = page.waitForEvent('dialog', { timeout: 10_000 });
  // The reload is refused by the dialog's answer, so it never settles here.
  void page.reload().catch(() => undefined);
  const dialog = await asked;
  expect(dialog.type()).toBe('beforeunload');
  await dialog.dismiss();
  await expect.poll(async () => (await deskOnServer(bearer())).widgets[0], { timeout: 8000 }).toMatchObject({ x: moved.x, y: moved.y });
  expect((await deskOnServer(bearer())).widgets.slice(1)).toEqual(bulky.map((b) => expect.objectContaining({ id: b.id, data: b.data })));
  await expect(saveButton(page)).toHaveCount(0);

  // Nothing is left to lose: the next reload goes without asking, and shows the move.
  let dialogs = 0;
  page.on('dialog', (d) => (dialogs++, void d.accept()));
  await page.reload();
  await expect(pickerButton(page)).toHaveText('Desk');
  await expect(frame).toBeVisible();
  expect(await placeOf(frame)).toMatchObject({ x: moved.x, y: moved.y });
  expect(dialogs).toBe(0);
  expect(errors).toEqual([]);
  await context.close();
});

test('a running trade filter applied and the page reloaded within 0.7 s is kept', async ({ browser }) => {
  const context = await proxy.newContext(browser);
  const { page, bearer, errors } = await openSignedIn(context);
  const tapeWidget = { id: '4c5d6e7f-8091-4a2b-8c3d-4e5f60718293', name: 'running_trade', x: 60, y: 40, w: 325, h: 396, z: 10, data: {} };
  await seedWorkspace(bearer(), { name: 'Desk', widgets: [tapeWidget] });
  await page.reload();
  await pickWorkspace(page, 'Desk');
  const tape = page.locator(`[data-testid=widget-frame][data-widget-id="${tapeWidget.id}"]`);
  await tape.getByTestId('running-trade-filter').click();
  await tape.getByTestId('running-trade-filter-editor-search').fill('BKNU');
  await page.locator('[data-search-popup] [data-stock-row="BKNU"]').click();
  await page.keyboard.press('Escape');
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BKNU']);
  await page.reload();
  await expect
    .poll(async () => ((await deskOnServer(bearer())).widgets[0] as { data?: { companies?: { code: string }[] } }).data?.companies?.map((c) => c.code), { timeout: 5000 })
    .toEqual(['BKNU']);
  await expect(page.locator(`[data-testid=widget-frame][data-widget-id="${tapeWidget.id}"]`).getByTestId('running-trade-chip')).toHaveText(['BKNU']);
  expect(errors).toEqual([]);
  await context.close();
});

test('a trading preference changed and the page reloaded within 1 s is saved', async ({ browser }) => {
  const context = await proxy.newContext(browser);
  const { page, bearer, errors } = await openSignedIn(context);
  const settingsOnServer = async () => {
    const res = await fetch(`${sim.baseUrl}/api/workspace/settings`, { headers: { Authorization: bearer() } });
    return ((await res.json()) as { data: { hideAmount: boolean } }).data;
  };
  expect((await settingsOnServer()).hideAmount).toBe(false);
  await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click();
  const settings = page.getByTestId('settings-dialog');
  await settings.getByTestId('settings-menu').getByRole('button', { name: 'Trading Preferences' }).click();
  const toggle = settings.getByRole('checkbox', { name: 'Hide Portfolio Amount' });
  await expect(toggle).not.toBeChecked();
  await toggle.click();
  await expect(toggle).toBeChecked();
  await page.reload();
  await expect.poll(async () => (await settingsOnServer()).hideAmount, { timeout: 5000 }).toBe(true);
  expect(errors).toEqual([]);
  await context.close();
});
});

test('converting a workspace to a template right after a move: the template holds the move', async ({ context }) => {
  await routed(context);
  const { page, bearer, errors } = await openSignedIn(context, DEMO_USERS.research);
  await seedWorkspace(bearer(), { name: 'Desk', widgets: [DESK_WIDGET] });
  await page.reload();
  await pickWorkspace(page, 'Desk');
  const frame = page.locator(`[data-testid=widget-frame][data-widget-id="${DESK_WIDGET.id}"]`);
  await expect(frame).toBeVisible();
  // The automatic save, held unapplied for a moment, may already be out when the conversion is asked for.
  await sim.delay({ ms: 1000, method: 'POST', path: '/workspace/workspaces', hold: 'request' });
  await dragTo(page, frame, { x: 300, y: 200 });
  const moved = await placeOf(frame);
  await pickerButton(page).click();
  const picker = page.getByTestId('workspace-picker');
  await picker.getByTestId('saved-workspace').filter({ hasText: 'Desk' }).getByRole('button', { name: 'Save as Template' }).click();
  const form = page.getByTestId('workspace-meta-form');
  await form.getByPlaceholder('ex. Saham LQ45').fill('Desk Template');
  await form.getByPlaceholder('Enter description').fill('The desk, as moved');
  const converted = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().includes('/to-template'));
  await form.getByRole('button', { name: 'Submit' }).click();
  expect((await converted).status()).toBe(200);
  const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { Authorization: bearer() } });
  const list = ((await res.json()) as { data: Stored[] }).data;
  const template = list.find((w) => w.isTemplate && w.name === 'Desk Template')!;
  expect(template.widgets[0]).toMatchObject({ id: DESK_WIDGET.id, x: moved.x, y: moved.y });
  expect(errors).toEqual([]);
});

test('a new workspace deleted while its first save is out does not come back', async ({ context }) => {
  await routed(context);
  const { page, bearer, errors } = await openSignedIn(context);
  await pickerButton(page).click();
  const picker = page.getByTestId('workspace-picker');
  await picker.getByTestId('blank-space-card').click();
  await expect(saveButton(page)).toBeVisible();
  await sim.delay({ ms: 1500, method: 'POST', path: '/workspace/workspaces' });
  const created = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/workspace/workspaces'));
  await saveButton(page).click();
  await pickerButton(page).click();
  const row = picker.getByTestId('saved-workspace').filter({ hasText: 'Untitled' });
  await row.getByRole('button', { name: 'Delete workspace', exact: true }).click();
  await page.getByRole('dialog').filter({ hasText: 'Are you sure want to delete this workspace?' }).getByRole('button', { name: 'OK' }).click();
  await expect(row).toHaveCount(0);
  expect((await created).status()).toBe(200);
  await expect.poll(async () => (await ownWorkspaces(bearer())).map((w) => w.name), { timeout: 5000 }).toEqual([]);
  await page.reload();
  await expect(pickerButton(page)).toBeVisible();
  await pickerButton(page).click();
  await expect(page.getByTestId('workspace-picker').getByTestId('saved-workspace')).toHaveCount(0);
  expect(errors).toEqual([]);
});
