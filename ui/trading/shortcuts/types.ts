import { abbreviateNumber, formatNumber } from '../../shell/format/number';

export type ShortcutType = 'percent_buy' | 'percent_sell' | 'fixed' | 'delta' | 'fixed_value';

export interface ShortcutItem {
  type: ShortcutType;
  value: number;
}

export interface ShortcutSet {
  id: string;
  name: string;
  /** True only for the built-in sets. */
  isDefault: boolean;
  items: ShortcutItem[];
}

export interface ShortcutBody {
  name: string;
  items: ShortcutItem[];
}

export const SHORTCUT_TYPE_LABELS: Readonly<Record<ShortcutType, string>> = {
  percent_buy: 'Percent Buy',
  percent_sell: 'Percent Sell',
  fixed: 'Fixed',
  delta: 'Delta',
  fixed_value: 'Fixed Value',
};

export const SHORTCUT_TYPES = Object.keys(SHORTCUT_TYPE_LABELS) as ShortcutType[];

const item = (type: ShortcutType, value: number): ShortcutItem => ({ type, value });

/** Always first in the list and never sent to the server. */
export const BUILT_IN_SHORTCUT_SETS: readonly ShortcutSet[] = Object.freeze([
  {
    id: '1',
    name: 'Percentage',
    isDefault: true,
    items: [item('percent_buy', 10), item('percent_buy', 50), item('percent_buy', 100), item('percent_sell', 50), item('percent_sell', 100)],
  },
  {
    id: '2',
    name: 'Fixed Lot',
    isDefault: true,
    items: [
      item('fixed', 1),
      item('fixed', 100),
      item('fixed', 200),
      item('fixed', 500),
      item('delta', -10),
      item('delta', -50),
      item('delta', -100),
      item('delta', 10),
      item('delta', 50),
      item('delta', 100),
    ],
  },
]);

export const LAST_USED_SHORTCUT_KEY = 'last-used-shortcut';

/** The text on a chip. */
export function chipText(el: ShortcutItem): string {
  const v = Number(el.value);
  switch (el.type) {
    case 'percent_buy':
      return `${v}% B`;
    case 'percent_sell':
      return `${v}% S`;
    case 'fixed':
      return formatNumber(v);
    case 'delta':
      return `${v < 0 ? '-' : '+'}${formatNumber(Math.abs(v))}`;
    case 'fixed_value':
      return `Rp ${abbreviateNumber(v)}`;
    default:
      return String(el.value);
  }
}

/** The chip's look: "dai-badge" colour classes. */
export function chipClass(el: ShortcutItem): string {
  switch (el.type) {
    case 'percent_buy':
      return 'text-success';
    case 'percent_sell':
      return 'text-error';
    case 'delta':
      return Number(el.value) < 0 ? 'dai-badge-outline dai-badge-error' : 'dai-badge-outline dai-badge-success';
    default:
      return 'dai-badge-neutral';
  }
}
