import type { BookRow, Tone } from './widget';

export type BookSideName = 'buy' | 'sell';

/** What a drawn row needs besides its levels; one object shared by all rows of a widget. */
export interface RowContext {
  showFreq: boolean;
  priceWidth: string;
  dim: boolean;
  textClass: string;
  toneOf(price: number): Tone;
  marked(side: BookSideName, price: number): boolean;
  onQueue(side: BookSideName, price: number): void;
  onPrice(price: number): void;
  onSpeed(price: number, anchor: HTMLElement | null): void;
  menu(side: BookSideName, price: number, theo: boolean): Array<{ label: string; onClick: () => void }>;
}

export interface RowItem {
  row: BookRow;
  ctx: RowContext;
}

export const toneClass = (tone: Tone): string => (tone === 'up' ? 'text-success' : tone === 'down' ? 'text-error' : '');
