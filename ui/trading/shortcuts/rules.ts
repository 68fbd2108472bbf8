import { LOT_SIZE } from '../limit/rules';
import type { ShortcutItem, ShortcutType } from './types';

export interface ShortcutInputs {
  /** The lots in the field now. */
  lots: number;
  price: number;
  /** Money the account may spend (its trading limit). */
  cashBalance: number;
  /** Shares the account may sell. */
  stockBalance: number;
  /** Buy fee as a fraction; 0 when missing. */
  buyFee?: number;
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/**
 * The lots a chip puts into the field. Never below 0 lots: a delta larger than the field, or a balance that
 * went negative, leaves 0 rather than a quantity no order may carry.
 */
export function applyShortcut(el: ShortcutItem, inputs: ShortcutInputs): number {
  const value = num(Number(el.value));
  const price = num(inputs.price);
  const fee = num(inputs.buyFee);
  const lotCost = price * LOT_SIZE * (1 + fee);
  let lots: number;
  switch (el.type) {
    case 'percent_buy':
      lots = price > 0 ? Math.floor((Math.abs(value) * num(inputs.cashBalance)) / 100 / lotCost) : 0;
      break;
    case 'percent_sell':
      lots = Math.floor((Math.abs(value) / 100) * (num(inputs.stockBalance) / LOT_SIZE));
      break;
    case 'fixed':
      lots = value;
      break;
    case 'delta':
      lots = num(inputs.lots) + value;
      break;
    case 'fixed_value': {
      if (price <= 0) return Math.max(0, num(inputs.lots));
      lots = Math.ceil(value / lotCost);
      if (lots * lotCost > num(inputs.cashBalance)) lots -= 1;
      break;
    }
    default:
      return Math.max(0, num(inputs.lots));
  }
  return Number.isFinite(lots) ? Math.max(0, lots) : 0;
}

export interface EditorRow {
  /** Stable key while rows move. */
  key: number;
  type: ShortcutType;
  /** As typed: empty while the field is empty. */
  value: number | '' | null;
}

let nextKey = 1;
export const newEditorRow = (): EditorRow => ({ key: nextKey++, type: 'percent_buy', value: 50 });
export const editorRowsOf = (items: readonly ShortcutItem[] | undefined): EditorRow[] =>
  items && items.length > 0 ? items.map((i) => ({ key: nextKey++, type: i.type, value: i.value })) : [newEditorRow()];

const filled = (v: EditorRow['value']): v is number => typeof v === 'number' && Number.isFinite(v) && v !== 0;

/** Submit is allowed with a name and every row holding a value other than 0. */
export function canSubmitShortcut(name: string, rows: readonly EditorRow[]): boolean {
  return name.trim().length > 0 && rows.length > 0 && rows.every((r) => filled(r.value));
}

/** Removing the last row leaves one new default row. */
export function removeRow(rows: readonly EditorRow[], index: number): EditorRow[] {
  const next = rows.filter((_, i) => i !== index);
  return next.length > 0 ? next : [newEditorRow()];
}

/** A new default row after the given one. */
export function addRowAfter(rows: readonly EditorRow[], index: number): EditorRow[] {
  const next = [...rows];
  next.splice(index + 1, 0, newEditorRow());
  return next;
}

/** The dragged row takes the place of the row it was dropped on. */
export function moveRow(rows: readonly EditorRow[], from: number, to: number): EditorRow[] {
  if (from === to || from < 0 || to < 0 || from >= rows.length || to >= rows.length) return [...rows];
  const next = [...rows];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved!);
  return next;
}

export const rowsToItems = (rows: readonly EditorRow[]): ShortcutItem[] =>
  rows.map((r) => ({ type: r.type, value: Number(r.value) }));
