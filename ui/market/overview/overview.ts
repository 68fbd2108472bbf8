import type { LivePriceStore } from '../../stream/live/livePriceStore';
import type { CompanyPrice, LivePrice } from '../../stream/live/types';
import { useLivePrice, type LivePriceView } from '../../stream/live/useLivePrice';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { Holder } from '../../shell/format/holder';

export interface Sector {
  code: string;
  name: string;
  price: CompanyPrice;
}
export type MarketIndex = Sector;

export interface SpecialBoard {
  value: string;
  label: string;
  longName?: string;
}

export const SPECIAL_BOARDS: SpecialBoard[] = [
  { value: 'uma', label: 'UMA', longName: 'Unusual Market Activity (UMA)' },
  { value: 'suspended', label: 'Suspended' },
  { value: 'unsuspended', label: 'Unsuspended' },
  { value: 'fca', label: 'FCA', longName: 'Full Call Auction (FCA)' },
  { value: 'fca_out', label: 'FCA Out' },
  { value: 'notations', label: 'Special Notations' },
  { value: 'day_trade', label: 'Day Trade' },
  { value: 'accel', label: 'Acceleration' },
  { value: 'dbx', label: 'Development Board' },
];

export type OverviewTab = 'sector' | 'index' | 'board';
export const MARKET_OVERVIEW_TABS: { value: OverviewTab; label: string }[] = [
  { value: 'sector', label: 'Sectors' },
  { value: 'index', label: 'Index' },
  { value: 'board', label: 'Special Board' },
];

export function readOverviewTab(value: unknown): OverviewTab {
  return MARKET_OVERVIEW_TABS.find((t) => t.value === value)?.value ?? 'sector';
}

export const SECTOR_ICONS: Record<string, { icon: string; color: string }> = {
  IDXENERGY: { icon: 'lucide:flame', color: '#FF8A00' },
  IDXINFRA: { icon: 'lucide:radio-tower', color: '#3AB0FF' },
  IDXTECHNO: { icon: 'lucide:cpu', color: '#7B61FF' },
  IDXHEALTH: { icon: 'lucide:pill-bottle', color: '#00C48C' },
  IDXFINANCE: { icon: 'lucide:banknote', color: '#F5C542' },
  IDXTRANS: { icon: 'lucide:bus', color: '#FF6B6B' },
  IDXPROPERT: { icon: 'lucide:house', color: '#16EADC' },
  IDXINDUST: { icon: 'lucide:building-complex', color: '#38FF71' },
  IDXCYCLIC: { icon: 'lucide:shirt', color: '#FFD700' },
  IDXNONCYC: { icon: 'lucide:shopping-cart', color: '#3AB0FF' },
  IDXBASIC: { icon: 'lucide:box', color: '#A52A2A' },
};

export function sectorIcon(code: string): { icon: string; color: string } | undefined {
  return Object.hasOwn(SECTOR_ICONS, code) ? SECTOR_ICONS[code] : undefined;
}

export const BOARD_PAGE_SIZE = 50;

/** Whether another page may follow: the day-trade board is one page, others go on while pages are full. */
export function hasMorePages(board: string, pageRows: number): boolean {
  return board !== 'day_trade' && pageRows >= BOARD_PAGE_SIZE;
}

export const SECTOR_PRICE_DELAY_MS = 200;
export const BOARD_PRICE_DELAY_MS = 500;

export interface DelayedLivePrice {
  data: Holder<LivePrice | undefined>;
  tickUp: Holder<boolean | undefined>;
  /** Whether the delay has passed (the row shows its figures). */
  attached: Holder<boolean>;
  destroy(): void;
}

/**
 * A row's live price, followed only once the row has stayed in view for `delayMs`: rows that scroll past
 * quickly never subscribe, and a row that leaves lets go of its subscription.
 */
export function delayedLivePrice(
  code: string,
  seed: LivePrice | undefined,
  delayMs: number,
  store?: Pick<LivePriceStore, 'subscribe'>,
): DelayedLivePrice {
  const data = settable<LivePrice | undefined>(undefined);
  const tickUp = settable<boolean | undefined>(undefined);
  const attached = settable(false);
  let view: LivePriceView | undefined;
  const unsubs: (() => void)[] = [];
  const timer = setTimeout(() => {
    view = useLivePrice('', store ? { store } : {});
    view.setCode(code, seed);
    unsubs.push(view.data.subscribe((p) => data.set(p)));
    unsubs.push(view.tickUp.subscribe((t) => tickUp.set(t)));
    attached.set(true);
  }, delayMs);
  return {
    data: readonlyHolder(data),
    tickUp: readonlyHolder(tickUp),
    attached: readonlyHolder(attached),
    destroy() {
      clearTimeout(timer);
      for (const u of unsubs) u();
      view?.destroy();
    },
  };
}
