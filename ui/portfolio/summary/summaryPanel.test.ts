import { flushSync, mount, unmount } from 'svelte';
import { writable } from 'svelte/store';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { PortfolioSummary } from '../../trading/portfolio/summary';
import { settingsStore } from '../../trading/settings';
import { MASKED_CLASS } from '../masking';
import PortfolioSummaryPanel from './PortfolioSummaryPanel.svelte';

// The panel draws whatever the summary store holds; the store itself is tested with the trading core.
const summary = writable<PortfolioSummary>({
  loading: false,
  stocks: [],
  cash: undefined,
  maxLimit: undefined,
  prices: {},
  invested: 12_750_000,
  marketValue: 13_305_000,
  pnl: { value: 555_000, valueP: 4.352941 },
  open: 100_000,
  totalEquity: 18_305_000,
});
vi.mock('../../trading/portfolio/summary', () => ({
  usePortfolioSummary: () => ({ subscribe: summary.subscribe, destroy() {} }),
}));

let view: ReturnType<typeof mount> | undefined;
beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
afterEach(() => {
  if (view) void unmount(view);
  view = undefined;
  document.body.innerHTML = '';
  settingsStore.set('hideAmount', false);
});

function render(): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  view = mount(PortfolioSummaryPanel, { target });
  flushSync();
  return target;
}
const cards = (root: HTMLElement) =>
  [...root.querySelectorAll('[data-testid="summary-card"]')].map((c) => c.textContent!.replace(/\s+/g, ' ').trim());

describe('PortfolioSummaryPanel', () => {
  it('six cards in order; missing cash and limit read 0; P/L signed with its percentage; the table header', () => {
    const root = render();
    expect(cards(root)).toEqual([
      'Cash Balance 0',
      'Max Limit 0',
      'Open 100,000',
      'Invested 12,750,000',
      'P/L +555,000 (+4.35%)',
      'Total Equity 18,305,000',
    ]);
    expect(root.querySelector('[data-testid="pnl-percent"]')!.className).toContain('text-success');
    const header = [...root.querySelectorAll('[data-testid="positions-head"] > div')].map((c) => c.textContent!.replace(/\s+/g, ' ').trim());
    expect(header).toEqual(['Code Total (Available)', 'Invested Avg Price', 'Market Current Price', 'P&L Percentage', '']);
  });

  it('the eye flips hideAmount: every money figure of the cards is masked, the percentage never', () => {
    const root = render();
    expect(root.querySelectorAll(`.${MASKED_CLASS}`)).toHaveLength(0);
    (root.querySelector('button[aria-label="Hide amounts"]') as HTMLButtonElement).click();
    flushSync();
    expect(settingsStore.get('hideAmount')).toBe(true);
    expect(root.querySelectorAll(`[data-testid="summary-card"] .${MASKED_CLASS}`)).toHaveLength(6);
    expect(root.querySelector('[data-testid="pnl-percent"]')!.classList.contains(MASKED_CLASS)).toBe(false);
    (root.querySelector('button[aria-label="Show amounts"]') as HTMLButtonElement).click();
    flushSync();
    expect(root.querySelectorAll(`.${MASKED_CLASS}`)).toHaveLength(0);
  });

  it('a loss is red and carries the minus of the number', () => {
    summary.update((s) => ({ ...s, pnl: { value: -1500, valueP: -0.5 } }));
    const root = render();
    expect(cards(root)[4]).toBe('P/L -1,500 (-0.50%)');
    expect(root.querySelector('[data-testid="pnl-percent"]')!.className).toContain('text-error');
  });
});
