import type { LadderRow, LadderSide } from './ladder';

/** What every drawn row needs besides its own values; one object shared by the ladder's rows. */
export interface LadderContext {
  code: string;
  showHakaki: boolean;
  inputQty: number;
  priceWidth: string;
  gridColumns: string;
  dim: boolean;
  /** The live current price to outline, 0 when none is outlined. */
  outlined: number;
  prev: number;
  armed(side: LadderSide, rowPrice: number): boolean;
  /** Armed from the Haka/Haki cell rather than the own-order cell. */
  armedCumulative(side: LadderSide, rowPrice: number): boolean;
  busy(side: LadderSide, rowPrice: number): boolean;
  onOwnCell(side: LadderSide, row: LadderRow): void;
  onCumulative(side: LadderSide, row: LadderRow): void;
  onPrice(row: LadderRow): void;
  onQueue(side: LadderSide, price: number): void;
  dragStart(side: LadderSide, row: LadderRow, e: DragEvent): void;
  dragEnd(): void;
  /** Whether a drag begun in this ladder is at `rowPrice` of `side` (so that row is not tinted). */
  dragFrom(side: LadderSide, rowPrice: number): boolean;
  drop(side: LadderSide, row: LadderRow, e: DragEvent): void;
}

export interface LadderItem {
  row: LadderRow;
  ctx: LadderContext;
  /** The first and last theoretical rows carry the frame's top and bottom. */
  theoTop: boolean;
  theoBottom: boolean;
}
