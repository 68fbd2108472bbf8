import { derived, get, writable, type Readable } from 'svelte/store';

export type OrderSide = 'BUY' | 'SELL';

export interface StockWindowDeps {
  hasTradingSession: () => boolean;
  /** Opens the PIN dialog; resolves whether it ended verified. */
  askForPin: () => Promise<boolean>;
  /** Opens the company window and calls `onClose` when it goes; false when it cannot be opened. */
  openCompanyWindow: (props: { code?: string; orderType?: OrderSide; onClose: () => void }) => boolean;
}

export interface StockWindowOpener {
  /** True while a stock window opened here is showing (the search shortcut waits meanwhile). */
  readonly showing: Readable<boolean>;
  open(code?: string, side?: OrderSide): Promise<boolean>;
}

/**
 * Opening a stock for order entry. Without a side, or with a trading session, the company window opens
 * at once; with a side and no trading session the PIN comes first, and a cancelled PIN opens nothing.
 */
export function createStockWindowOpener(deps: StockWindowDeps): StockWindowOpener {
  const showing = writable(0);
  const show = (code: string | undefined, side: OrderSide | undefined): boolean => {
    let closed = false;
    showing.update((n) => n + 1);
    const opened = deps.openCompanyWindow({
      code: code || undefined,
      orderType: side,
      onClose: () => {
        if (closed) return;
        closed = true;
        showing.update((n) => Math.max(0, n - 1));
      },
    });
    if (!opened && !closed) {
      closed = true;
      showing.update((n) => Math.max(0, n - 1));
    }
    return opened;
  };
  return {
    showing: derived(showing, (n) => n > 0),
    async open(code, side) {
      if (!side || deps.hasTradingSession()) return show(code, side);
      if (!(await deps.askForPin())) return false;
      return show(code, side);
    },
  };
}

export const isShowing = (opener: StockWindowOpener): boolean => get(opener.showing);
