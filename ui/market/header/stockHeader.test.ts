import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { toastStore } from '../../shell/toast/toastStore';
import { catalogService } from '../../stream/live/services';
import { livePriceStore } from '../../stream/live/stores';
import type { LivePriceCallback } from '../../stream/live/livePriceStore';
import type { Company, LivePrice } from '../../stream/live/types';
import { stubAnimations } from '../../test-support/stubAnimations';
import StockHeader from './StockHeader.svelte';
import { candleGeometry, FLAT_BODY_PX } from './candle';
import { flash, flashEnded, FLASH_PHASE_ATTRIBUTE, FLASH_TEXT_ATTRIBUTE, FLASH_UP_CLASS } from './flashTick';
import { priceBlockMinWidth } from './stockHeader';

const company = (code: string, current = 1500, open = 1450): Company => ({
  code,
  name: `PT ${code} Tbk`,
  logo: '',
  price: { code, current, prev: 1400, open, high: 1550, low: 1400, change: current - 1400, changeP: 3.57, ara: 0, arb: 0 },
  notations: [],
  notationCodes: '',
  corpAction: false,
  uma: false,
  suspend: false,
  syariah: false,
  accel: false,
  dbx: false,
  sector: 'Financials',
  subSector: 'Banks',
  fca: false,
});

let known: Record<string, Company> = {};
const loads: string[] = [];
const feeds = new Map<string, LivePriceCallback>();

beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  stubAnimations();
  Element.prototype.scrollIntoView ??= function () {};
});

let view: ReturnType<typeof mount> | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  loads.length = 0;
  feeds.clear();
  known = { BKNU: company('BKNU'), SRKT: company('SRKT', 63, 60) };
  vi.spyOn(catalogService, 'getByCode').mockImplementation((code) => {
    loads.push(code);
    const found = known[code];
    const answer: ApiResult<Company> = found
      ? { success: true, code: 200, message: '', data: found }
      : { success: false, code: 404, message: 'Company not found' };
    return Promise.resolve(answer);
  });
  vi.spyOn(catalogService, 'search').mockImplementation(({ q }) =>
    Promise.resolve({ success: true, code: 200, message: '', data: Object.values(known).filter((c) => c.code.startsWith(q.toUpperCase())) }),
  );
  vi.spyOn(livePriceStore, 'subscribe').mockImplementation((code, callback) => {
    feeds.set(code, callback);
    return () => feeds.delete(code);
  });
});

afterEach(async () => {
  if (view) await unmount(view);
  view = undefined;
  document.body.innerHTML = '';
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function render(props: Record<string, unknown>) {
  view = mount(StockHeader, { target: document.body, props });
  flushSync();
  await settle();
}

async function settle() {
  await vi.advanceTimersByTimeAsync(0);
  flushSync();
}

const field = () => document.querySelector<HTMLInputElement>('input[aria-label="Stock code"]');
const codeButton = () => document.querySelector<HTMLElement>('[data-testid="company-code"]')?.closest('button') ?? null;
const shownCode = () => document.querySelector('[data-testid="stock-header"]')!.getAttribute('data-code');
const priceBlock = () => document.querySelector<HTMLElement>('[data-testid="stock-header-price"]')!;

function type(text: string) {
  const input = field()!;
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

function keydown(key: string) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  flushSync();
  return event;
}

function live(code: string, current: number): LivePrice {
  return { code, current, change: current - 1400, changeP: 1, open: 1450, high: 1600, low: 1400 };
}

describe('company header', () => {
  it('opens its code field without a code; choosing a company loads it once and tells the owner once', async () => {
    const onShareChange = vi.fn();
    await render({ onShareChange });
    expect(field()).not.toBeNull();
    expect(document.activeElement).toBe(field());
    expect(loads).toEqual([]);

    type('bk');
    await vi.advanceTimersByTimeAsync(300);
    flushSync();
    document.querySelector<HTMLElement>('[data-stock-row="BKNU"]')!.closest<HTMLElement>('[role="option"]')!.click();
    flushSync();
    await settle();

    expect(loads).toEqual(['BKNU']);
    expect(onShareChange).toHaveBeenCalledTimes(1);
    expect(onShareChange).toHaveBeenCalledWith('BKNU', known.BKNU);
    expect(field()).toBeNull();
    expect(shownCode()).toBe('BKNU');
  });

  it('created with an empty code shows an empty code button and loads nothing', async () => {
    await render({ initShare: '' });
    expect(field()).toBeNull();
    expect(codeButton()).not.toBeNull();
    expect(loads).toEqual([]);
  });

  it('loads a code typed in lower case as upper case on Enter', async () => {
    const onShareChange = vi.fn();
    await render({ initShare: 'BKNU', onShareChange });
    codeButton()!.click();
    flushSync();
    expect(field()!.value).toBe('BKNU');
    type('srkt');
    field()!.form!.requestSubmit();
    await settle();
    expect(loads).toEqual(['BKNU', 'SRKT']);
    expect(shownCode()).toBe('SRKT');
    expect(onShareChange.mock.calls.map(([code]) => code)).toEqual(['BKNU', 'SRKT']);
  });

  it('Escape in the field restores the shown code without loading; the key keeps its default', async () => {
    await render({ initShare: 'BKNU' });
    codeButton()!.click();
    flushSync();
    // The key is the field's: it lands there once the field has the focus it takes on opening.
    await settle();
    expect(document.activeElement).toBe(field());
    type('SRK');
    expect(keydown('Escape').defaultPrevented).toBe(false);
    await settle();
    expect(field()).toBeNull();
    expect(document.querySelector('[data-testid="company-code"]')!.textContent).toBe('BKNU');
    expect(loads).toEqual(['BKNU']);
  });

  it('without editable a click only tells the owner', async () => {
    const onStockClick = vi.fn();
    await render({ initShare: 'BKNU', editable: false, onStockClick });
    codeButton()!.click();
    codeButton()!.click();
    flushSync();
    expect(onStockClick).toHaveBeenCalledTimes(2);
    expect(field()).toBeNull();
  });

  it('an unknown code shows an error toast, writes errMessage and keeps the company shown before', async () => {
    const errors = vi.spyOn(toastStore, 'error');
    const onShareChange = vi.fn();
    await render({ initShare: 'BKNU', onShareChange });
    codeButton()!.click();
    flushSync();
    type('nope');
    field()!.form!.requestSubmit();
    await settle();
    expect(loads).toEqual(['BKNU', 'NOPE']);
    expect(errors).toHaveBeenCalledWith('Company not found');
    expect(shownCode()).toBe('BKNU');
    expect(document.querySelector('[data-testid="company-code"]')!.textContent).toBe('BKNU');
    expect(onShareChange).toHaveBeenCalledTimes(1);
  });

  it('an adopted record is shown without loading', async () => {
    const onShareChange = vi.fn();
    await render({ initShare: 'SRKT', initCompany: known.SRKT, onShareChange });
    expect(loads).toEqual([]);
    expect(shownCode()).toBe('SRKT');
    expect(onShareChange).toHaveBeenCalledWith('SRKT', known.SRKT);
  });

  it('a damaged record (its code no text) is drawn without breaking', async () => {
    known.BKNU = { ...company('BKNU'), code: 42 as never };
    await render({ initShare: 'BKNU', tag: 'lg' });
    expect(document.querySelector('[data-testid="company-code"]')!.textContent).toBe('BKNU');
  });

  it('on the cash board the live price is the cash market\'s', async () => {
    const cash = vi.spyOn(catalogService, 'getPrice').mockResolvedValue({ success: true, code: 200, message: '', data: { ...company('BKNU').price, current: 1490 } });
    await render({ initShare: 'BKNU', isTn: true });
    await vi.advanceTimersByTimeAsync(100);
    flushSync();
    expect(cash).toHaveBeenCalledWith('BKNU', expect.any(AbortSignal), 'TN');
    expect(priceBlock().textContent).toContain('1,490');
  });

  it.each([
    [950, '95px'],
    [1000, '105px'],
  ])('the large price block of a price of %d is at least %s wide', async (current, width) => {
    known.BKNU = company('BKNU', current);
    await render({ initShare: 'BKNU', tag: 'lg' });
    expect(priceBlock().style.minWidth).toBe(width);
  });

  it('two up-ticks in a row flash green twice', async () => {
    await render({ initShare: 'BKNU' });
    const flashing = priceBlock().parentElement!;
    const flashes: string[] = [];
    const observer = new MutationObserver((records) => {
      // Each flash restarts the animation by a new phase: one record of the phase attribute per flash.
      for (const r of records) if (r.attributeName === FLASH_PHASE_ATTRIBUTE) flashes.push(flashing.getAttribute('class') ?? '');
    });
    observer.observe(flashing, { attributes: true, attributeOldValue: true });
    const feed = feeds.get('BKNU')!;
    feed('sent', live('BKNU', 1505));
    flushSync();
    await Promise.resolve();
    feed('sent', live('BKNU', 1510));
    flushSync();
    await Promise.resolve();
    observer.disconnect();
    expect(flashes).toEqual([FLASH_UP_CLASS, FLASH_UP_CLASS]);
    expect(priceBlock().textContent).toContain('1,510');
  });
});

describe('header rules', () => {
  it.each([
    [0, 95],
    [999, 95],
    [1000, 105],
    [99_999, 105],
    [100_000, 110],
  ])('price %d keeps the block at least %d px wide', (price, width) => {
    expect(priceBlockMinWidth(price)).toBe(width);
  });

  it('a live price at its open with high equal to low draws a flat body at mid-height and no wick', () => {
    expect(candleGeometry({ open: 100, high: 100, low: 100, current: 100 }, 40)).toEqual({
      kind: 'candle',
      up: true,
      wickVisible: false,
      bodyTop: 19,
      bodyHeight: FLAT_BODY_PX,
    });
  });

  it('draws a body from the open to the current price, at least 1 px, and nothing before the height is known', () => {
    expect(candleGeometry({ open: 100, high: 120, low: 80, current: 110 }, 40)).toMatchObject({ up: true, bodyTop: 10, bodyHeight: 10 });
    expect(candleGeometry({ open: 110, high: 120, low: 80, current: 100 }, 40)).toMatchObject({ up: false, bodyTop: 10, bodyHeight: 10 });
    expect(candleGeometry({ open: 100, high: 120, low: 80, current: 100 }, 40)).toMatchObject({ bodyHeight: 1 });
    expect(candleGeometry({ open: 100, high: 120, low: 80, current: 100 }, 0)).toEqual({ kind: 'empty' });
    expect(candleGeometry({ open: 0, high: 120, low: 80, current: 100 }, 40)).toEqual({ kind: 'empty' });
    expect(candleGeometry(undefined, 40)).toEqual({ kind: 'empty' });
  });

  it('each flash swaps the animation phase and never reads the layout back', () => {
    const node = document.createElement('div');
    const layoutRead = vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get');
    const phases: Array<string | null> = [];
    for (const up of [true, true, false, undefined, false]) {
      flash(node, up);
      phases.push(node.getAttribute(FLASH_PHASE_ATTRIBUTE));
    }
    expect(layoutRead).not.toHaveBeenCalled();
    layoutRead.mockRestore();
    expect(phases).toEqual(['a', 'b', 'a', 'a', 'b']);
    expect(node.getAttribute('class')).toBe('tick-flash-down');
  });

  it('the text keeps the base colour from a flash until its own animation ends', () => {
    const node = document.createElement('div');
    const child = node.appendChild(document.createElement('span'));
    const end = (animationName: string, target: EventTarget = node) => flashEnded(node, { target, animationName });
    flash(node, true);
    expect(node.hasAttribute(FLASH_TEXT_ATTRIBUTE)).toBe(true);
    flash(node, true);
    // The first flash's animation, replaced by the second, and one of a descendant's: the text stays held.
    end('tick-flash-up-bg');
    end('tick-flash-up-bg-b', child);
    expect(node.hasAttribute(FLASH_TEXT_ATTRIBUTE)).toBe(true);
    end('tick-flash-up-bg-b');
    expect(node.hasAttribute(FLASH_TEXT_ATTRIBUTE)).toBe(false);
    flash(node, false);
    expect(node.hasAttribute(FLASH_TEXT_ATTRIBUTE)).toBe(true);
    end('tick-flash-down-bg');
    expect(node.hasAttribute(FLASH_TEXT_ATTRIBUTE)).toBe(false);
  });

  it('a flash without a direction leaves the element alone', () => {
    const node = document.createElement('div');
    flash(node, undefined);
    expect(node.getAttribute('class')).toBeNull();
    flash(node, false);
    expect(node.getAttribute('class')).toBe('tick-flash-down');
  });
});
