import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import { frameCoalescer, streamedFrame, type FrameRequest } from '../../shell/store/frame';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { OrderBook } from '../../stream/parse/orderBook';
import type { OrderBookCallback, OrderBookStore } from './OrderBookStore';
import { orderBookStore } from './stores';

export interface OrderBookView {
  /** The same book object between frames; `revision` changes with every update. */
  data: Holder<OrderBook | undefined>;
  loading: Holder<boolean>;
  code: Holder<string>;
  message: Holder<string>;
  /** Counts the updates drawn, so that views redraw a book changed in place: stream frames merged into the
   * same book count once per animation frame; a snapshot, a loading state or a message at once. */
  revision: Holder<number>;
  setCode(code: string, onFirstData?: (data: OrderBook) => void): void;
  destroy(): void;
}

/** The live order book of one code for one view; an empty code shows nothing. */
export function useOrderBook(
  initialCode: string,
  store: Pick<OrderBookStore, 'subscribe'> = orderBookStore,
  frame: FrameRequest = streamedFrame(),
): OrderBookView {
  const data = settable<OrderBook | undefined>(undefined);
  const loading = settable(false);
  const code = settable(initialCode);
  const message = settable('');
  const revision = settable(0);
  let remove: (() => void) | undefined;
  /** The one subscription that may still speak; an earlier one's late call is void, even for the same code. */
  let active: OrderBookCallback | undefined;
  let alive = true;
  const redraw = frameCoalescer(() => revision.set(revision.value + 1), frame);

  const follow = (forCode: string, onFirstData?: (data: OrderBook) => void) => {
    if (!forCode) return;
    let first = onFirstData;
    const callback: OrderBookCallback = (isLoading, book, text) => {
      if (!alive || callback !== active) return;
      // A frame merged into the book on screen: drawn with the next paint, with any others before it.
      if (book !== undefined && book === data.value && isLoading === loading.value && text === message.value && !first) {
        redraw.request();
        return;
      }
      redraw.cancel();
      if (isLoading !== undefined) loading.set(isLoading);
      if (book !== undefined) data.set(book);
      message.set(text);
      revision.set(revision.value + 1);
      if (book && first) {
        const call = first;
        first = undefined;
        call(book);
      }
    };
    active = callback;
    remove = store.subscribe(forCode, callback);
  };

  const setCode = (next: string, onFirstData?: (data: OrderBook) => void) => {
    if (!alive || next === code.value) return;
    remove?.();
    remove = undefined;
    active = undefined;
    redraw.cancel();
    // The old code's book goes at once, before the new code shows: a price picked from it would land on the new code.
    data.set(undefined);
    loading.set(next !== '');
    message.set('');
    code.set(next);
    revision.set(revision.value + 1);
    follow(next, onFirstData);
  };

  const destroy = () => {
    alive = false;
    active = undefined;
    redraw.cancel();
    remove?.();
    remove = undefined;
  };

  follow(initialCode);
  onOwnerDestroy(destroy);
  return {
    data: readonlyHolder(data),
    loading: readonlyHolder(loading),
    code: readonlyHolder(code),
    message: readonlyHolder(message),
    revision: readonlyHolder(revision),
    setCode,
    destroy,
  };
}
