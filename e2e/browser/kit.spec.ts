import { expect, test, type Page } from '../support/test';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import type { AddressInfo } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer, type ViteDevServer } from 'vite';
import { vantrelBuild } from '../../ui/vite.config';

const repoDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const fixtureDir = join(repoDir, 'e2e', 'fixtures', 'kit');

let server: ViteDevServer;
let baseUrl: string;

test.beforeAll(async () => {
  server = await createServer({
    configFile: false,
    root: fixtureDir,
    logLevel: 'warn',
    plugins: [vantrelBuild({ target: 'browser' }), svelte(), tailwindcss()],
    server: { host: '127.0.0.1', port: 0, strictPort: false, fs: { allow: [repoDir] }, hmr: false },
    // Every dependency of the kit is an ES module; skipping the pre-bundler keeps start-up and page loads short.
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  await server.listen();
  const address = server.httpServer!.address() as AddressInfo;
  baseUrl = `http://127.0.0.1:${address.port}/`;
});

test.afterAll(async () => {
  await server?.close();
});

async function openFixture(page: Page) {
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.goto(baseUrl);
  await expect(page.getByRole('button', { name: 'Open dialog' })).toBeVisible();
}

test('a dialog over a dialog: Escape closes only the top one', async ({ page }) => {
  await openFixture(page);
  await page.getByRole('button', { name: 'Open dialog' }).click();
  const first = page.getByTestId('dialog-First');
  await expect(first).toBeVisible();
  // The first field takes the focus when the card opens.
  await expect(page.getByLabel('field of First')).toBeFocused();

  await first.getByRole('button', { name: 'Open another' }).click();
  const second = page.getByTestId('dialog-First child');
  await expect(second).toBeVisible();
  await expect(page.locator('[data-modal-layer]')).toHaveCount(2);
  await expect(first).toHaveAttribute('data-open', 'false');
  await expect(second).toHaveAttribute('data-open', 'true');

  await page.keyboard.press('Escape');
  await expect(second).toHaveCount(0);
  await expect(first).toBeVisible();
  await expect(first).toHaveAttribute('data-open', 'true');
  // The focus returns to where it was before the upper dialog opened.
  await expect(first.getByRole('button', { name: 'Open another' })).toBeFocused();

  // A click on the backdrop closes the remaining dismissible dialog.
  await page.mouse.click(5, 5);
  await expect(page.locator('[data-modal-layer]')).toHaveCount(0);
});

test('a confirmation answers with its buttons', async ({ page }) => {
  await openFixture(page);
  await page.getByRole('button', { name: 'Ask' }).click();
  await expect(page.getByText('Send it?')).toBeVisible();
  await expect(page.getByRole('button', { name: 'OK' })).toBeFocused();
  await page.getByRole('button', { name: 'OK' }).click();
  await expect(page.getByTestId('answer')).toHaveText('true');

  await page.getByRole('button', { name: 'Ask' }).click();
  await page.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByTestId('answer')).toHaveText('false');
});

test('a toast shows server text as text and goes by itself', async ({ page }) => {
  await openFixture(page);
  await page.getByRole('button', { name: 'Show toast' }).click();
  const toast = page.locator('[data-toast-stack=topRight] [data-variant=error]');
  await expect(toast).toBeVisible();
  await expect(toast).toContainText('Order <b>rejected</b>');
  await expect(toast.locator('b')).toHaveCount(0);
  // The toast slides in from the right; once settled it lies inside the window.
  await expect
    .poll(async () => {
      const box = await toast.boundingBox();
      return box ? box.x + box.width : Infinity;
    }, { intervals: [50] })
    .toBeLessThanOrEqual(1000);
  await expect(toast).toHaveCount(0);
});

async function expectMenuInside(page: Page) {
  const menu = page.locator('[data-context-menu]');
  await expect(menu).toBeVisible();
  await expect(menu.getByRole('menuitem')).toHaveCount(4);
  // Wait for the scale-in to settle before measuring.
  await page.waitForFunction(() => {
    const el = document.querySelector('[data-context-menu]');
    return !!el && el.getAnimations().every((a) => a.playState === 'finished');
  });
  const box = (await menu.boundingBox())!;
  expect(box.x).toBeGreaterThanOrEqual(0);
  expect(box.y).toBeGreaterThanOrEqual(0);
  expect(box.x + box.width).toBeLessThanOrEqual(1000);
  expect(box.y + box.height).toBeLessThanOrEqual(700);
  return menu;
}

test('a context menu opened at the window corner stays inside the window', async ({ page }) => {
  await openFixture(page);
  await page.mouse.click(995, 695, { button: 'right' });
  const menu = await expectMenuInside(page);
  const box = (await menu.boundingBox())!;
  // Drawn upward and leftward from the pointer.
  expect(Math.round(box.x + box.width)).toBe(995);
  expect(Math.round(box.y + box.height)).toBe(695);

  await menu.getByRole('menuitem', { name: 'Sell' }).click();
  await expect(menu).toHaveCount(0);
  await expect(page.getByTestId('picked')).toHaveText('Sell');

  // The more button at the right edge opens leftward from its right edge; a click outside closes it.
  await page.getByRole('button', { name: 'More' }).click();
  await expectMenuInside(page);
  await page.mouse.click(300, 300);
  await expect(page.locator('[data-context-menu]')).toHaveCount(0);
});

test('a context menu of four items opened 150 px above the bottom opens upward, and leftward 150 px from the right edge', async ({ page }) => {
  await openFixture(page);
  // (4 + 2) x 30 = 180 px of room needed below; 170 px to the right.
  await page.mouse.click(850, 550, { button: 'right' });
  const box = (await (await expectMenuInside(page)).boundingBox())!;
  expect(Math.round(box.x + box.width)).toBe(850);
  expect(Math.round(box.y + box.height)).toBe(550);
});

test('a menu opened by keyboard takes the focus on its first item and gives it back to its trigger', async ({ page }) => {
  await openFixture(page);
  const more = page.getByRole('button', { name: 'More' });
  await more.focus();
  await page.keyboard.press('Enter');
  const menu = page.locator('[data-context-menu]');
  await expect(menu.getByRole('menuitem', { name: 'Buy' })).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(menu.getByRole('menuitem', { name: 'Sell' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('picked')).toHaveText('Sell');
  await expect(menu).toHaveCount(0);
  await expect(more).toBeFocused();
  // Escape closes it the same way.
  await page.keyboard.press('Enter');
  await expect(menu.getByRole('menuitem', { name: 'Buy' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(menu).toHaveCount(0);
  await expect(more).toBeFocused();
});

test('a file dropped on the page does not navigate away', async ({ page }) => {
  await openFixture(page);
  const prevented = await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['hello'], 'stray.txt', { type: 'text/plain' }));
    const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
    document.body.dispatchEvent(over);
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data });
    document.body.dispatchEvent(drop);
    return { over: over.defaultPrevented, drop: drop.defaultPrevented };
  });
  expect(prevented).toEqual({ over: true, drop: true });
  expect(page.url()).toBe(baseUrl);
});
