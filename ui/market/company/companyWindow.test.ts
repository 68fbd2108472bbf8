import { describe, expect, it } from 'vitest';
import type { Order } from '../../trading/orders/types';
import {
  afterOrderSuccess,
  canCancelAmend,
  initialCode,
  initialTab,
  isTabShown,
  marketTabSize,
  selectTab,
  COMPANY_TABS,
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
    ['the news tab', { initTab: 'news' }, 'news'],
    ['the chart tab', { initTab: 'chart' }, 'chart'],
    ['the profile tab', { initTab: 'profile' }, 'profile'],
    ['the fast order tab', { initTab: 'fast' }, 'fast'],
    ['the corporate actions tab', { initTab: 'ca' }, 'ca'],
    ['the financials, also from the top bar', { tab: 'financials' }, 'financials'],
    ['a side wins over the financials', { initType: 'BUY', initTab: 'financials' }, 'order'],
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

  it.each([
    [697, 29, 'sm'],
    [698, 44, 'lg'],
    [1080, 44, 'lg'],
    [400, 29, 'sm'],
  ] as const)('an application window %i px high: the dialog %i rem, the market tab %s', (height, rem, size) => {
    expect(windowHeightRem(height)).toBe(rem);
    expect(marketTabSize(height)).toBe(size);
  });
});

describe('the tab bar', () => {
  it('holds the eight tabs in order, each with an icon', () => {
    expect(COMPANY_TABS.map((t) => t.label)).toEqual(['Market', 'Order', 'Fast Order', 'Chart', 'Corp. Action', 'News', 'Financials', 'Profile']);
    expect(COMPANY_TABS.every((t) => t.icon.startsWith('lucide:'))).toBe(true);
  });

  it('never selects a disabled or unknown tab', () => {
    const tabs = [
      { value: 'market', label: 'Market', icon: 'lucide:x' },
      { value: 'news', label: 'News', icon: 'lucide:x', disabled: true },
    ] as const;
    expect(selectTab('market', 'news', tabs)).toBe('market');
    expect(selectTab('market', 'nope', tabs)).toBe('market');
    expect(isTabShown('news', tabs)).toBe(false);
    expect(selectTab('order', 'market', tabs)).toBe('market');
  });

  it('selects each of the eight tabs on a click', () => {
    const all = ['market', 'order', 'fast', 'chart', 'ca', 'news', 'financials', 'profile'] as const;
    expect(all.map((tab) => selectTab(tab === 'profile' ? 'market' : 'profile', tab))).toEqual(all);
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
