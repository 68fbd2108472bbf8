import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { addRowAfter, applyShortcut, canSubmitShortcut, editorRowsOf, moveRow, removeRow, type EditorRow, type ShortcutInputs } from './rules';
import type { ShortcutService } from './ShortcutService';
import { chipClass, chipText, type ShortcutItem } from './types';
import { createShortcuts } from './useShortcuts';

const base: ShortcutInputs = { lots: 5, price: 1000, cashBalance: 10_000_000, stockBalance: 2_000, buyFee: 0.0015 };

describe('the lots a chip gives', () => {
  it.each<[string, ShortcutItem, Partial<ShortcutInputs>, number]>([
    ['percent of the cash, with the buy fee', { type: 'percent_buy', value: 50 }, {}, 49],
    ['percent buy without a price', { type: 'percent_buy', value: 50 }, { price: 0 }, 0],
    ['percent of the shares held', { type: 'percent_sell', value: 50 }, {}, 10],
    ['percent sell rounds down', { type: 'percent_sell', value: 100 }, { stockBalance: 1_050 }, 10],
    ['a fixed number of lots', { type: 'fixed', value: 200 }, {}, 200],
    ['a step up', { type: 'delta', value: 10 }, {}, 15],
    ['a step down past zero stays at 0', { type: 'delta', value: -10 }, {}, 0],
    ['a fixed value, fee 0', { type: 'fixed_value', value: 1_000_000 }, { buyFee: 0 }, 10],
    ['a fixed value beyond the cash takes a lot less', { type: 'fixed_value', value: 1_000_000 }, { buyFee: 0, cashBalance: 900_000 }, 9],
    ['a fixed value rounds up to cover it', { type: 'fixed_value', value: 1_000_000 }, {}, 10],
    ['a fixed value without a price keeps the lots', { type: 'fixed_value', value: 1_000_000 }, { price: 0 }, 5],
    ['a fixed value with no cash at all is 0, not -1', { type: 'fixed_value', value: 50_000 }, { buyFee: 0, cashBalance: 0 }, 0],
    ['a negative balance gives 0, never fewer lots', { type: 'percent_buy', value: 100 }, { cashBalance: -5_000_000 }, 0],
    ['a missing fee counts as 0', { type: 'percent_buy', value: 100 }, { buyFee: undefined, cashBalance: 1_000_000 }, 10],
  ])('%s', (_name, el, over, lots) => {
    expect(applyShortcut(el, { ...base, ...over })).toBe(lots);
  });

  it.each<[ShortcutItem, string, string]>([
    [{ type: 'percent_buy', value: 10 }, '10% B', 'text-success'],
    [{ type: 'percent_sell', value: 50 }, '50% S', 'text-error'],
    [{ type: 'fixed', value: 1500 }, '1,500', 'dai-badge-neutral'],
    [{ type: 'delta', value: -50 }, '-50', 'dai-badge-outline dai-badge-error'],
    [{ type: 'delta', value: 1000 }, '+1,000', 'dai-badge-outline dai-badge-success'],
    [{ type: 'fixed_value', value: 2_500_000 }, 'Rp 2.5 M', 'dai-badge-neutral'],
  ])('chip of %j reads "%s"', (el, text, cls) => {
    expect([chipText(el), chipClass(el)]).toEqual([text, cls]);
  });
});

describe('the shortcut editor rows', () => {
  const rows = (...values: EditorRow['value'][]): EditorRow[] => values.map((value, key) => ({ key, type: 'fixed', value }));
  it.each<[string, string, EditorRow[], boolean]>([
    ['a name and values', 'Small', rows(1, -5), true],
    ['no name', '  ', rows(1), false],
    ['an empty value', 'Small', rows(1, ''), false],
    ['a value of 0', 'Small', rows(0), false],
    ['a value that is not a number', 'Small', rows(null), false],
  ])('submit with %s: %s', (_name, name, list, ok) => {
    expect(canSubmitShortcut(name, list)).toBe(ok);
  });

  it('removing the only row leaves one row of percent_buy 50', () => {
    const [only] = editorRowsOf([{ type: 'fixed', value: 3 }]);
    const left = removeRow([only!], 0);
    expect(left.map((r) => [r.type, r.value])).toEqual([['percent_buy', 50]]);
    expect(left[0]!.key).not.toBe(only!.key);
  });

  it('adds a default row after the given one and moves a dragged row to the place it was dropped on', () => {
    const list = rows(1, 2, 3);
    expect(addRowAfter(list, 0).map((r) => r.value)).toEqual([1, 50, 2, 3]);
    expect(moveRow(list, 0, 2).map((r) => r.value)).toEqual([2, 3, 1]);
    expect(moveRow(list, 2, 0).map((r) => r.value)).toEqual([3, 1, 2]);
    expect(moveRow(list, 1, 7).map((r) => r.value)).toEqual([1, 2, 3]);
  });
});

describe('the window shortcut sets', () => {
  function service(over: Partial<ShortcutService> = {}): ShortcutService {
    return {
      getShortcuts: vi.fn(async () => ({ success: true, code: 200, data: [{ id: '101', name: 'Mine', isDefault: true, items: [{ type: 'fixed' as const, value: 3 }] }] })),
      create: vi.fn(async (body) => ({ success: true, code: 200, data: { id: '102', isDefault: false, ...body } })),
      update: vi.fn(async (id, body) => ({ success: true, code: 200, data: { id, isDefault: false, ...body } })),
      delete: vi.fn(async () => ({ success: true, code: 200 })),
      ...over,
    };
  }

  it('views share one load; the built-in sets come first and a server set is never taken as built in', async () => {
    const s = service();
    const shortcuts = createShortcuts(s);
    const a = shortcuts.use();
    shortcuts.use();
    await vi.waitFor(() => expect(get(a.data)).toHaveLength(3));
    shortcuts.use();
    expect(s.getShortcuts).toHaveBeenCalledTimes(1);
    expect(get(a.data).map((x) => [x.id, x.isDefault])).toEqual([['1', true], ['2', true], ['101', false]]);
  });

  it('a failed load leaves the built-in sets with its message, and the next view tries again', async () => {
    const getShortcuts = vi.fn().mockResolvedValueOnce({ success: false, code: 500, message: 'Down' }).mockResolvedValue({ success: true, code: 200, data: [] });
    const shortcuts = createShortcuts(service({ getShortcuts }));
    const a = shortcuts.use();
    await vi.waitFor(() => expect(get(a.message)).toBe('Down'));
    expect(get(a.data).map((x) => x.id)).toEqual(['1', '2']);
    shortcuts.use();
    await vi.waitFor(() => expect(get(a.message)).toBe(''));
    expect(getShortcuts).toHaveBeenCalledTimes(2);
  });

  it("create appends, update replaces, delete removes; a refusal gives the server's message and changes nothing", async () => {
    const shortcuts = createShortcuts(service({ delete: vi.fn(async () => ({ success: false, code: 404, message: 'Shortcut not found' })) }));
    const v = shortcuts.use();
    await vi.waitFor(() => expect(get(v.data)).toHaveLength(3));
    expect(await v.create({ name: 'New', items: [{ type: 'delta', value: 5 }] })).toBeUndefined();
    expect(await v.update('101', { name: 'Renamed', items: [{ type: 'fixed', value: 9 }] })).toBeUndefined();
    expect(get(v.data).slice(2).map((x) => x.name)).toEqual(['Renamed', 'New']);
    expect(await v.delete('102')).toBe('Shortcut not found');
    expect(get(v.data)).toHaveLength(4);
  });
});
