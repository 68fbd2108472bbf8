import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from '../support/host';
import { isSignInPage, untilShown, useHostApp } from '../support/hostApp';
import { DEMO_USERS } from '../support/sim';
import { buyAtOffer } from '../support/trading';

// The day's done orders saved from an order widget's menu through the desktop's own save dialog.
const host = useHostApp(['--market-interval', '0', '--market-status', '3']);
const USER = DEMO_USERS.user;

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
const saveDialog = () => {
  try {
    return xdotool('search', '--onlyvisible', '--name', '^Save File$').split('\n')[0] || undefined;
  } catch {
    return undefined;
  }
};

/** Clicks the first element matching the selector whose text is `text`, once the page shows it. */
const clickText = (selector: string, text: string) =>
  `(() => { const el = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.trim() === ${JSON.stringify(text)}); if (!el) return false; el.click(); return true; })()`;

test('"Export Order Done" in the program asks where to save and writes the CSV there', async () => {
  test.setTimeout(150_000);
  await buyAtOffer(host.sim, 'BKNU', 2, USER);
  host.launch();
  const main = await host.signIn(await host.inspect(isSignInPage, 'the sign-in page'), USER);
  await host.unlockTrading(main, USER);

  await untilShown(main, '[data-testid="add-widget-button"]', 'the Add Widget button');
  await main.evaluate(`document.querySelector('[data-testid="top-bar"] [data-testid="add-widget-button"]').click()`);
  await untilShown(main, '[data-testid="add-widget-panel"]', 'the widget panel');
  await waitFor(async () => (await main.evaluate<boolean>(clickText('[data-testid="add-widget-panel"] button', 'Order Activity'))) || undefined, 'the Order Activity entry');
  // The user's first workspace may hold widgets of its own: the menu of the one added here.
  const openMenu = `(() => {
    const frame = [...document.querySelectorAll('[data-testid="widget-frame"]')].find((f) => f.querySelector('[data-testid="order-activity-element"]'));
    const more = frame?.querySelector('[data-testid="widget-header"] button[aria-label="More"]');
    if (!more) return false;
    more.click();
    return true;
  })()`;
  await waitFor(async () => (await main.evaluate<boolean>(openMenu)) || undefined, 'the widget menu button', 30_000);
  await waitFor(async () => (await main.evaluate<boolean>(clickText('[role="menuitem"]', 'Export Order Done'))) || undefined, 'the Export Order Done item', 30_000);

  const folder = join(host.user.root, 'exports');
  mkdirSync(folder, { recursive: true });
  const target = join(folder, 'done-today.csv');
  const dialog = await waitFor(saveDialog, 'the save dialog', 30_000);
  xdotool('windowactivate', '--sync', dialog);
  // The name field holds the server's file name, selected; a full path replaces it.
  const name = xdotool('getwindowname', dialog);
  expect(name).toBe('Save File');
  // Keys go to the focused window as a person's would (events sent to a window are ignored by the toolkit).
  xdotool('key', 'ctrl+a');
  xdotool('type', '--delay', '20', target);
  xdotool('key', 'Return');

  await waitFor(() => existsSync(target) && readFileSync(target, 'utf8').length > 0, 'the saved file', 30_000);
  const lines = readFileSync(target, 'utf8').split('\r\n').filter(Boolean);
  expect(lines[0]).toBe('Order ID,Time,Type,Code,Lot,Price,Amount,Fee,Total');
  const fills = lines.slice(1).map((l) => l.split(','));
  expect(fills.length).toBeGreaterThan(0);
  for (const f of fills) expect([f[2], f[3]]).toEqual(['BUY', 'BKNU']);
  expect(fills.reduce((sum, f) => sum + Number(f[4]), 0)).toBe(2);
  expect(await main.evaluate<boolean>(`document.body.innerText.includes('Failed')`)).toBe(false);
});
