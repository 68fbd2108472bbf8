import { expect, test, type Page } from '../support/test';
import { signIn, type DemoUser } from '../support/market';
import { dragTo, placeOf, type Box } from '../support/workspace';
import { DEMO_USERS, useRoutedSim } from '../support/sim';

const sim = useRoutedSim({ port: 0 });

const KIND = 'order_book';
const A = { id: '3f1c2b9e-6a4d-4c1e-9b7a-1d2e3f4a5b6c', x: 100, y: 50, w: 330, h: 400 };
const B = { id: '8e7d6c5b-4a39-4281-9f0e-a1b2c3d4e5f6', x: 700, y: 120, w: 330, h: 400 };

async function signedIn(page: Page, user: DemoUser = DEMO_USERS.user) {
  let bearer = '';
  page.on('request', (r) => {
    const auth = r.headers()['authorization'];
    if (auth && r.url().includes('/workspace/workspaces')) bearer = auth;
  });
  await signIn(page, sim, user);
  await expect(page.getByTestId('top-bar').getByTestId('workspace-picker-button')).not.toHaveText('Select Workspace');
  const list = async () =>
    ((await (await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { Authorization: bearer } })).json()) as {
      data: { id: string; name: string; isTemplate?: boolean; widgets: (Box & { id: string })[] }[];
    }).data;
  return { bearer: () => bearer, list };
}

const DEFAULT_WIDGETS = [
  { ...A, name: KIND, z: 10, data: { share: 'BKNU' } },
  { ...B, name: KIND, z: 11, data: {} },
];

async function openSeeded(page: Page, widgets: object[] = DEFAULT_WIDGETS) {
  const { bearer, list } = await signedIn(page);
  const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { Authorization: bearer(), 'Content-Type': 'application/json' },
    body: JSON.stringify({
      name: 'Layout',
      widgets,
    }),
  });
  expect(res.status).toBe(200);
  const id = ((await res.json()) as { data: { id: string } }).data.id;
  await page.reload();
  const pickerButton = page.getByTestId('top-bar').getByTestId('workspace-picker-button');
  await pickerButton.click();
  await page.getByTestId('workspace-picker').getByTestId('saved-workspace').filter({ hasText: 'Layout' }).click();
  await expect(pickerButton).toHaveText('Layout');
  const stored = async () => (await list()).find((w) => w.id === id)!.widgets;
  return { stored };
}

const frameOf = (page: Page, id: string) => page.locator(`[data-testid=widget-frame][data-widget-id="${id}"]`);

test('dragging snaps to a neighbour within 8 px with a 6 px gap, resizing stops at the minimum, and a reload finds every widget in place', async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 900 });
  const { stored } = await openSeeded(page);
  const a = frameOf(page, A.id);
  const b = frameOf(page, B.id);
  await expect(a).toBeVisible();
  await expect(b).toBeVisible();

  const rightOfA = A.x + A.w;
  const bottomOfA = A.y + A.h;
  // Left edge 5 px past A's right edge, overlapping vertically: it snaps to the gap.
  await dragTo(page, b, { x: rightOfA - 5, y: 100 });
  await expect.poll(() => placeOf(b)).toMatchObject({ x: rightOfA + 6, y: 100 });
  // 9 px away is out of reach.
  await dragTo(page, b, { x: rightOfA + 9, y: 100 });
  await expect.poll(() => placeOf(b)).toMatchObject({ x: rightOfA + 9, y: 100 });
  // Below A with its top 5 px under A's bottom, overlapping horizontally: only the vertical snap.
  await dragTo(page, b, { x: 200, y: bottomOfA + 5 });
  await expect.poll(() => placeOf(b)).toMatchObject({ x: 200, y: bottomOfA + 6 });
  // Past the canvas's left edge: it ends at 0.
  await dragTo(page, b, { x: -30, y: bottomOfA + 40 });
  await expect.poll(() => placeOf(b)).toMatchObject({ x: 0, y: bottomOfA + 40 });

  // The corner handle dragged onto the frame's own top-left: the frame stops at its minimum.
  const min = await a.evaluate((el: HTMLElement) => ({ w: parseFloat(el.style.minWidth), h: parseFloat(el.style.minHeight) }));
  expect(min.w).toBeGreaterThanOrEqual(230);
  expect(min.h).toBeGreaterThanOrEqual(180);
  const corner = await a.getByTestId('resize-br').boundingBox();
  const frameBox = await a.boundingBox();
  await page.mouse.move(corner!.x + 2, corner!.y + 2);
  await page.mouse.down();
  await page.mouse.move(frameBox!.x + 10, frameBox!.y + 10, { steps: 6 });
  await page.mouse.up();
  await expect.poll(() => placeOf(a)).toMatchObject({ x: A.x, y: A.y, w: min.w, h: min.h });

  // The automatic save 3 s after the last change.
  const expected = { a: await placeOf(a), b: await placeOf(b) };
  await expect
    .poll(async () => Object.fromEntries((await stored()).map((w) => [w.id, { x: w.x, y: w.y, w: w.w, h: w.h }])), { timeout: 10_000 })
    .toEqual({ [A.id]: expected.a, [B.id]: expected.b });
  await page.reload();
  await expect(frameOf(page, B.id)).toBeVisible();
  expect(await placeOf(frameOf(page, A.id))).toEqual(expected.a);
  expect(await placeOf(frameOf(page, B.id))).toEqual(expected.b);
});

test('a research user\'s Save on a changed template asks: "Save Template" updates it for everyone, "Copy as My Workspace" copies it', async ({ page }) => {
  const { list } = await signedIn(page, DEMO_USERS.research);
  const pickerButton = page.getByTestId('top-bar').getByTestId('workspace-picker-button');
  const save = page.getByTestId('top-bar').getByTestId('workspace-save');
  const template = async () => (await list()).find((w) => w.isTemplate && w.name === 'Quick Trade')!;
  const before = await template();
  await pickerButton.click();
  await page.getByTestId('workspace-picker').getByTestId('template-card').filter({ hasText: 'Quick Trade' }).getByRole('button', { name: 'Quick Trade', exact: true }).click();
  await expect(pickerButton).toHaveText('Quick Trade');

  async function moveFirst(by: number) {
    const frame = page.getByTestId('widget-frame').first();
    await expect(frame).toBeVisible();
    const at = await placeOf(frame);
    await dragTo(page, frame, { x: at.x + by, y: at.y + by });
    // A template waits for the Save button, shown 3 s after the change.
    await expect(save).toBeVisible({ timeout: 10_000 });
    await expect(save).toHaveClass(/dai-btn-secondary/);
    return { id: (await frame.getAttribute('data-widget-id'))!, at: await placeOf(frame) };
  }

  const moved = await moveFirst(40);
  await save.click();
  const dialog = page.getByTestId('template-save-confirm');
  await expect(dialog.locator('p')).toHaveJSProperty('innerText', "You're editing a workspace template. Do you want to save it or\ncreate a duplicate?");
  await dialog.getByRole('button', { name: 'Save Template' }).click();
  await expect(dialog).toBeHidden();
  await expect(save).toHaveCount(0);
  await expect(pickerButton).toHaveText('Quick Trade');
  const updated = await template();
  expect(updated.id).toBe(before.id);
  expect(updated.widgets.find((w) => w.id === moved.id)).toMatchObject({ x: moved.at.x, y: moved.at.y });

  const again = await moveFirst(30);
  await save.click();
  await dialog.getByRole('button', { name: 'Copy as My Workspace' }).click();
  await expect(dialog).toBeHidden();
  await expect(pickerButton).toHaveText('Copy Quick Trade');
  const all = await list();
  const copy = all.find((w) => !w.isTemplate && w.name === 'Copy Quick Trade')!;
  expect(copy.widgets.find((w) => w.id === again.id)).toMatchObject({ x: again.at.x, y: again.at.y });
  // The template keeps what "Save Template" stored.
  expect((await template()).widgets).toEqual(updated.widgets);
});

test('a widget scrolled far out of the canvas is not drawn but keeps its place and live book; scrolled back, it shows the current book', async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 900 });
  const far = { ...B, y: 2400 };
  await openSeeded(page, [
    { ...A, name: KIND, z: 10, data: { share: 'BKNU' } },
    { ...far, name: KIND, z: 11, data: { share: 'BKNU' } },
  ]);
  const a = frameOf(page, A.id);
  const b = frameOf(page, B.id);
  await expect(a).toHaveAttribute('data-in-view', 'true');
  await expect(b).toHaveAttribute('data-in-view', 'false');
  // Its content is left out of the rendering, while the frame keeps its box.
  await expect(b.getByTestId('widget-header')).toBeAttached();
  expect(await b.getByTestId('widget-header').evaluate((el) => el.checkVisibility())).toBe(false);
  expect(await placeOf(b)).toMatchObject({ x: far.x, y: far.y, w: far.w, h: far.h });
  const firstBid = (frame: typeof a) => frame.getByTestId('book-row').first().getByTestId('book-bid-lot');
  await expect(firstBid(a)).toHaveText(/\d/);

  // Scrolled to it, it is drawn again, with the same book as the widget that stayed in view.
  await page.getByTestId('workspace-canvas').evaluate((el, y) => el.scrollTo(0, y - 100), far.y);
  await expect(b).toHaveAttribute('data-in-view', 'true');
  await expect(b.getByTestId('widget-header')).toBeVisible();
  await expect(a).toHaveAttribute('data-in-view', 'false');
  const rows = (frame: typeof a) => frame.getByTestId('book-row').evaluateAll((els) => els.map((e) => e.textContent?.replace(/\s+/g, ' ').trim()));
  await expect.poll(async () => JSON.stringify(await rows(b)) === JSON.stringify(await rows(a)) && (await rows(b)).length > 0).toBe(true);
});
