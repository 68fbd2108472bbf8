import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { waitFor } from '../support/host';
import { isSignInPage, untilShown, useHostApp } from '../support/hostApp';

// The automated order's expiry field inside the real program: a real click on it opens the engine's date
// picker (the hidden date input's), as in a browser.
const host = useHostApp(['--market-interval', '0']);

test("a click on the automated order's expiry opens the date picker in the host", async () => {
  const app = host.launch();
  const main = await host.signIn(await host.inspect(isSignInPage, 'the sign-in page'));
  await host.unlockTrading(main);
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => /Auto\\s*Order/.test(b.textContent)).click()`);
  await untilShown(main, '[data-testid="automation-expiry"]', 'the expiry field');
  expect(await main.evaluate(`document.querySelector('input[aria-label="Expire Date"]').type`)).toBe('date');

  // Every opening of a picker is noted, with its refusal if the engine refuses.
  await main.evaluate(`(() => {
    window.__pickers = [];
    const open = HTMLInputElement.prototype.showPicker;
    HTMLInputElement.prototype.showPicker = function () {
      try {
        open.call(this);
        window.__pickers.push('opened ' + this.type);
      } catch (error) {
        window.__pickers.push('refused ' + (error && error.name));
        throw error;
      }
    };
  })()`);
  const box = await main.evaluate<{ x: number; y: number }>(`(() => {
    const r = document.querySelector('[data-testid="automation-expiry"]').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  })()`);
  const [window] = app.windows();
  execFileSync('xdotool', ['windowactivate', '--sync', window!], { stdio: 'ignore' });
  execFileSync('xdotool', ['mousemove', '--window', window!, String(box.x), String(box.y), 'click', '1'], { stdio: 'ignore' });
  const pickers = await waitFor(async () => {
    const seen = await main.evaluate<string[]>('window.__pickers');
    return seen.length > 0 ? seen : undefined;
  }, 'the expiry click to reach the picker');
  expect(pickers).toEqual(['opened date']);
});
