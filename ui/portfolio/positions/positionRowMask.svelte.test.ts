import { flushSync, mount, tick, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import type { Company } from '../../stream/live/types';
import type { LivePrice } from '../../stream/parse/price';
import type { Position } from '../../trading/positions/types';
import { settingsStore } from '../../trading/settings';
import { MASKED_CLASS } from '../masking';
import PositionRow from './PositionRow.svelte';

const company = { code: 'BBCA', name: 'Bank BBCA', logo: '', price: { code: 'BBCA', current: 9200 } } as unknown as Company;
const BBCA: Position = { code: 'BBCA', available: 1000, total: 1250, avgPrice: 9000, price: 9100, company };
const at = (current: number): LivePrice => ({ code: 'BBCA', current, change: 0, changeP: 0, open: 0, high: 0, low: 0 }) as LivePrice;

let view: ReturnType<typeof mount> | undefined;
afterEach(() => {
  if (view) void unmount(view);
  view = undefined;
  document.body.innerHTML = '';
  settingsStore.set('hideAmount', false);
});

describe('a position row with amounts hidden', () => {
  it.each([false, true])('keeps the current price masked while the price crosses the average price (split %s)', async (split) => {
    settingsStore.set('hideAmount', true);
    const props = $state({ el: BBCA, price: at(8800), split });
    view = mount(PositionRow, { target: document.body, props });
    flushSync();
    const shown = (text: string) =>
      [...document.querySelectorAll<HTMLElement>('[data-masked]')].find((n) => n.textContent?.trim() === text);
    for (const price of [8800, 9100, 9000, 8950, 9300]) {
      props.price = at(price);
      flushSync();
      await tick();
      const node = shown(price.toLocaleString('en-US'));
      expect(node, `price ${price}`).toBeDefined();
      expect(node!.classList.contains(MASKED_CLASS), `price ${price}`).toBe(true);
    }
    expect(document.querySelectorAll(`[data-masked]:not(.${MASKED_CLASS})`)).toHaveLength(0);
  });
});
