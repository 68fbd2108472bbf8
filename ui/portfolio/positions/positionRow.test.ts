import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { closeContextMenu, contextMenu } from '../../shell/contextmenu/contextMenu';
import { modalStack } from '../../shell/modal/modalStack';
import { setCompanyWindowOpener, type CompanyWindowRequest } from '../../shell/modal/companyWindow';
import type { Company } from '../../stream/live/types';
import type { LivePrice } from '../../stream/parse/price';
import type { Position } from '../../trading/positions/types';
import { settingsStore } from '../../trading/settings';
import { MASKED_CLASS } from '../masking';
import PositionRow from './PositionRow.svelte';

const mounted: Array<ReturnType<typeof mount>> = [];
function render(props: { el: Position; price?: LivePrice; split?: boolean; size?: 'xs' | 'sm' }): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  mounted.push(mount(PositionRow, { target, props }));
  flushSync();
  return target.querySelector('[data-testid="position-row"]')!;
}

const company = { code: 'BBCA', name: 'Bank BBCA', logo: '', price: { code: 'BBCA', current: 9200 } } as unknown as Company;
const BBCA: Position = { code: 'BBCA', available: 1000, total: 1250, avgPrice: 9000, price: 9100, company };
const live = { code: 'BBCA', current: 8800, change: 0, changeP: 0, open: 0, high: 0, low: 0 };
// The row's figures in reading order (the innermost elements that carry text).
const texts = (row: Element) =>
  [...row.querySelectorAll('span, div')].filter((e) => e.children.length === 0 && e.textContent!.trim()).map((e) => e.textContent!.trim());

let requests: CompanyWindowRequest[] = [];
beforeEach(() => {
  requests = [];
  setCompanyWindowOpener((r) => {
    requests.push(r);
    return true;
  });
});
afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
  modalStack.clear();
  closeContextMenu();
  setCompanyWindowOpener(undefined);
  settingsStore.set('hideAmount', false);
});

describe('PositionRow', () => {
  it('compact: lots with the available ones, then invested/avg, market/current, P&L/percentage; the live price wins', () => {
    const row = render({ el: BBCA, price: live });
    expect(texts(row)).toEqual(['BBCA', '12.5', '(10)', '11,250,000', '9,000', '11,000,000', '8,800', '-250,000', '-2.22%']);
    expect(row.querySelector('[data-testid="pnl-percent"]')!.closest('.text-error')).not.toBeNull();
  });

  it('split: one column per figure; equal available shares show no parentheses; without a live price the company price counts', () => {
    const row = render({ el: { ...BBCA, available: 1250 }, split: true, size: 'sm' });
    expect(texts(row)).toEqual(['BBCA', '12.5', '11,250,000', '9,000', '11,500,000', '9,200', '+250,000', '+2.22%']);
    expect(row.className).toContain('text-sm');
  });

  it('every figure but the percentage is masked while amounts are hidden', () => {
    settingsStore.set('hideAmount', true);
    const row = render({ el: BBCA });
    const masked = [...row.querySelectorAll(`.${MASKED_CLASS}`)].map((n) => n.textContent!.trim());
    expect(masked).toEqual(['12.5', '(10)', '11,250,000', '9,000', '11,500,000', '9,200', '+250,000']);
    expect(row.querySelector('[data-testid="pnl-percent"]')!.classList.contains(MASKED_CLASS)).toBe(false);
    settingsStore.set('hideAmount', false);
    expect(row.querySelectorAll(`.${MASKED_CLASS}`)).toHaveLength(0);
  });

  it('a click opens the detail dialog; the menu opens the stock window on the order tab', () => {
    const row = render({ el: BBCA });
    row.click();
    const entries = get(modalStack.entries);
    expect(entries).toHaveLength(1);
    expect(entries[0]!.props.stock).toBe(BBCA);

    row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 5, clientY: 5 }));
    const items = get(contextMenu)!.items;
    expect(items.map((i) => i.label)).toEqual(['View Stock Details', 'Portfolio Detail', 'Sell BBCA', 'Buy BBCA']);
    items.forEach((i) => i.onClick());
    expect(requests).toEqual([
      { code: 'BBCA', initTab: 'order', initType: 'SELL' },
      { code: 'BBCA', initTab: 'order', initType: 'SELL' },
      { code: 'BBCA', initTab: 'order', initType: 'BUY' },
    ]);
    expect(get(modalStack.entries)).toHaveLength(2);

    // The more button opens the same menu without opening the detail.
    closeContextMenu();
    (row.querySelector('button[aria-label="More"]') as HTMLButtonElement).click();
    expect(get(contextMenu)!.items.map((i) => i.label)).toEqual(items.map((i) => i.label));
    expect(get(modalStack.entries)).toHaveLength(2);
  });

  it("the company's badges follow the code, without the sharia one; a badge's click is its own", () => {
    const row = render({ el: { ...BBCA, company: { ...company, syariah: true, uma: true } as Company } });
    const badges = row.querySelector('[data-testid="stock-badges"]')!;
    expect(badges.textContent!.replace(/\s+/g, ' ').trim()).toBe('UMA');
    (badges.querySelector('button, [role="button"], span') as HTMLElement).click();
    expect(get(modalStack.entries)).toHaveLength(0);
    expect(requests).toEqual([{ code: 'BBCA' }]);
    // Without its company record a position shows no badges.
    expect(render({ el: { ...BBCA, company: undefined } }).querySelector('[data-testid="stock-badges"]')).toBeNull();
  });
});
