import { expect, type Locator, type Page, type Request } from '@playwright/test';

// Waiting on what an action asked for instead of a fixed pause: on a loaded machine a pause is either too
// short (the answer comes later) or wasted (it came at once).

const inFlight = new WeakMap<Page, Set<Request>>();

/** Counts the page's requests that have no answer yet, for `settle`; called once, before the page is used. */
export function trackRequests(page: Page): void {
  if (inFlight.has(page)) return;
  const open = new Set<Request>();
  inFlight.set(page, open);
  page.on('request', (r) => open.add(r));
  page.on('requestfinished', (r) => open.delete(r));
  page.on('requestfailed', (r) => open.delete(r));
}

// A page that goes away meanwhile (a reload) has nothing more to draw.
const frames = (page: Page) =>
  page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())))).catch(() => {});

/**
 * Lets what the last action asked for arrive: every request the page has sent is answered (a view's code, its
 * data) and the page has drawn it; at most `bound` ms, after which the caller goes on as after a pause of that
 * length. The frames come first, so that a request the action sent is known here. With `only`, just the
 * requests it picks are waited for (a view's code, where the data behind it may keep retrying).
 */
export async function settle(page: Page, bound: number, only?: (r: Request) => boolean): Promise<void> {
  const tracked = inFlight.get(page);
  if (!tracked) throw new Error('settle on a page whose requests are not tracked (trackRequests)');
  const open = only ? { get size() { return [...tracked].filter(only).length; } } : tracked;
  await frames(page);
  await expect.poll(() => open.size, { timeout: bound, intervals: [50] }).toBe(0).catch(() => {});
  await frames(page);
}

/**
 * Lets the page finish drawing what it has: no view of `within` (or the page) still shows it is loading, and the
 * animations then running (a view sliding in, a price's flash) have ended. Endless animations (a spinner, a
 * ticker) are not waited for, nor those that start meanwhile (a moving market flashes a price every moment).
 * At most `bound` ms for each, as `settle`.
 */
export async function drawn(page: Page, bound: number, within?: Locator): Promise<void> {
  const loading = (within ?? page.locator('body')).locator('[role="img"][aria-label="Loading"]');
  await expect(loading).toHaveCount(0, { timeout: bound }).catch(() => {});
  await page
    .evaluate(async (bound) => {
      const running = document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity);
      await Promise.race([Promise.allSettled(running.map((a) => a.finished)), new Promise((done) => setTimeout(done, bound))]);
    }, bound)
    .catch(() => {});
}

/** The page's own code and styles, as against the data it asks the back end for. */
export const viewCode = (r: Request): boolean => ['script', 'stylesheet', 'document'].includes(r.resourceType());
