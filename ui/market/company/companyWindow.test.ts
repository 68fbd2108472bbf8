import { describe, expect, it } from 'vitest';
import type { Order } from '../../trading/orders/types';
import {
  afterOrderSuccess,
  canCancelAmend,
  initialCode,
  initialTab,
  pickAmend,
  sideOf,
  startAmend,
  windowHeightRem,
  type CompanyWindowInputs,
} from './companyWindow';

const order = (code: string, id = 7): Order => ({
  id, jatsId: '', jatsIdInt: 0n, status: 'OPEN', code, type: 'BUY', board: 'RG', price: 1000, qty: 2, done: 0,
  gtc: false, expiry: 'SESSION', orderType: 'LIMIT', createdAt: '', message: '', reqId: '',
});

describe('company window inputs', () => {
  it.each<[string, CompanyWindowInputs, string]>([
    ['nothing opens the market', {}, 'market'],
    ['the asked tab', { initTab: 'order' }, 'order'],
    ['the side wins over the asked tab', { initType: 'SELL', initTab: 'market' }, 'order'],
    ['an order to amend opens the order tab', { amendOrder: order('BBCA'), initTab: 'market' }, 'order'],
    ['a tab this build does not show falls back to the market', { initTab: 'news' }, 'market'],
    ['an unknown tab falls back to the market', { initTab: 'nope' }, 'market'],
    ["the top bar's side", { orderType: 'BUY' }, 'order'],
    ["the top bar's tab", { tab: 'order' }, 'order'],
  ])('%s', (_name, inputs, tab) => {
    expect(initialTab(inputs)).toBe(tab);
  });

  it('takes the side from either name and ignores anything else', () => {
    expect(sideOf({ initType: 'SELL' })).toBe('SELL');
    expect(sideOf({ orderType: 'BUY' })).toBe('BUY');
    expect(sideOf({ initType: 'HOLD' as never })).toBeUndefined();
  });

  it("shows the amended order's stock over the given code", () => {
    expect(initialCode({ code: 'BBCA', amendOrder: order('TLKM') })).toBe('TLKM');
    expect(initialCode({ code: ' bbca ' })).toBe('BBCA');
    expect(initialCode({})).toBe('');
  });

  it('is short on a low application window', () => {
    expect(windowHeightRem(697)).toBe(29);
    expect(windowHeightRem(698)).toBe(44);
  });
});

describe('amendment in the window', () => {
  it("may not cancel the window's own order, and its success closes the window", () => {
    const own = startAmend(order('BBCA'));
    expect(canCancelAmend(own)).toBe(false);
    expect(afterOrderSuccess(own)).toEqual({ next: { order: undefined, own: false }, close: true });
  });

  it('may cancel an order picked inside the window; its success only ends the amendment', () => {
    const picked = pickAmend(order('TLKM'));
    expect(canCancelAmend(picked)).toBe(true);
    expect(afterOrderSuccess(picked)).toEqual({ next: { order: undefined, own: false }, close: false });
  });

  it('a new order keeps the window open', () => {
    const none = startAmend(undefined);
    expect(canCancelAmend(none)).toBe(false);
    expect(afterOrderSuccess(none).close).toBe(false);
  });
});
