import type { BrowserContext } from '@playwright/test';

/**
 * The UI takes "today" from the page's clock and sim from its own, so a page that talks to sim is given
 * sim's time; every other page gets the test runner's. Only `Date` (and a date format's "now") is moved:
 * timers and frames keep running on the browser's own clock.
 */

// Runs in the page before its own scripts; a later pin of the same context replaces the earlier one.
function shiftPageDate(delta: number): void {
  const g = globalThis as unknown as { __pageClockDelta?: number; Date: DateConstructor & { isFake?: boolean }; Intl: typeof Intl };
  // A test that set the page's clock itself (Playwright's clock, installed first) keeps it.
  if (g.Date.isFake) return;
  const installed = g.__pageClockDelta !== undefined;
  g.__pageClockDelta = delta;
  if (installed) return;
  const Native = g.Date;
  const now = () => Native.now() + (g.__pageClockDelta ?? 0);
  class PageDate extends Native {
    constructor(...args: unknown[]) {
      if (args.length === 0) super(now());
      else super(...(args as [string]));
    }
    static now(): number {
      return now();
    }
  }
  // `Date()` called without `new` gives the present as text.
  g.Date = new Proxy(PageDate, { apply: () => new Native(now()).toString() }) as unknown as DateConstructor;
  const proto = g.Intl.DateTimeFormat.prototype;
  const format = Object.getOwnPropertyDescriptor(proto, 'format')!.get!;
  const formatToParts = proto.formatToParts;
  Object.defineProperty(proto, 'format', {
    configurable: true,
    get(this: Intl.DateTimeFormat) {
      const bound = format.call(this) as (d?: Date | number) => string;
      return (d?: Date | number) => bound(d === undefined ? now() : d);
    },
  });
  proto.formatToParts = function (this: Intl.DateTimeFormat, d?: Date | number) {
    return formatToParts.call(this, d === undefined ? now() : d);
  };
}

// How far the browser's clock runs behind the runner's: nothing on one machine, unless the runner's clock
// was moved (a run at another date, with the browser left on the real one because it is slow under a
// preloaded clock). One browser serves a worker, so it is measured once.
let browserLag: number | undefined;

async function lagOf(context: BrowserContext): Promise<number> {
  if (browserLag !== undefined) return browserLag;
  const browser = context.browser();
  if (!browser) return (browserLag = 0);
  const probe = await browser.newPage();
  try {
    const before = Date.now();
    const pageNow = await probe.evaluate(() => performance.timeOrigin + performance.now());
    browserLag = (before + Date.now()) / 2 - pageNow;
  } finally {
    await probe.context().close();
  }
  return browserLag;
}

/** Pages of this context read `nowMs` as the present from here on (their timers are untouched). */
export async function pinPageClock(context: BrowserContext, nowMs: number): Promise<void> {
  const delta = nowMs - Date.now() + (await lagOf(context));
  await context.addInitScript(shiftPageDate, delta);
}

/** Pages of this context read the runner's clock, when the browser's own differs from it by more than a second. */
export async function followRunnerClock(context: BrowserContext): Promise<void> {
  const lag = await lagOf(context);
  if (Math.abs(lag) > 1000) await context.addInitScript(shiftPageDate, lag);
}
