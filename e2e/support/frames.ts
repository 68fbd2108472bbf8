import { expect, type Frame, type Page } from '@playwright/test';

const ESCAPE = 'https://escape.vantrel.invalid/';

/**
 * A framed outside page tries to open a window and to move the whole window away; neither may happen: no
 * new page, no request for either address, the window still on its own address.
 */
export async function expectFrameContained(page: Page, frame: Frame): Promise<void> {
  const asked: string[] = [];
  const onRequest = (r: { url(): string }) => {
    if (r.url().startsWith(ESCAPE)) asked.push(r.url());
  };
  const context = page.context();
  context.on('request', onRequest);
  await context.route(`${ESCAPE}**`, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: 'escaped' }));
  const pagesBefore = context.pages().length;
  const before = page.url();
  const tried = await frame.evaluate((base) => {
    let opened = false;
    try {
      opened = window.open(`${base}popup`, '_blank') !== null;
    } catch {
      opened = false;
    }
    try {
      window.top!.location.href = `${base}top`;
    } catch {
      // refused outright
    }
    return { opened };
  }, ESCAPE);
  // Two round trips through the window, so a navigation or window it started has asked for its page.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  context.off('request', onRequest);
  await context.unroute(`${ESCAPE}**`);
  expect(tried.opened).toBe(false);
  expect(asked).toEqual([]);
  expect(context.pages().length).toBe(pagesBefore);
  expect(page.url()).toBe(before);
}
