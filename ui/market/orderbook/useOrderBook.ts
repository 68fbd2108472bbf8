import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import { frameCoalescer, nextFrame, type FrameRequest } from '../../shell/store/frame';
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
  frame: FrameRequest = nextFrame,
): OrderBookView {
  const data = settable<OrderBook | undefined>(undefined);
  const loading = settable(false);
  const code = settable(initialCode);
  const message = settable('');
  const revision = settable(0);
  let remove: (() => void) | undefined;
  let alive = true;
  const redraw = frameCoalescer(() => revision.set(revision.value + 1), frame);

  const follow = (forCode: string, onFirstData?: (data: OrderBook) => void) => {
    if (!forCode) return;
    let first = onFirstData;
    const callback: OrderBookCallback = (isLoading, book, text) => {
      if (!alive || forCode !== code.value) return;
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
    remove = store.subscribe(forCode, callback);
  };

  const setCode = (next: string, onFirstData?: (data: OrderBook) => void) => {
    if (!alive || next === code.value) return;
    remove?.();
    remove = undefined;
    redraw.cancel();
    code.set(next);
    if (!next) {
      data.set(undefined);
      loading.set(false);
      message.set('');
    }
    follow(next, onFirstData);
  };

  const destroy = () => {
    alive = false;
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
