export { OrderBookStore, ORDER_BOOK_TYPE, SNAPSHOT_WAIT_MS, type OrderBookCallback, type OrderBookStoreDeps } from './OrderBookStore';
export { orderBookStore } from './stores';
export { useOrderBook, type OrderBookView } from './useOrderBook';
export { mergeOrderBookFrame, resolveWrongData } from './merge';
export { type OrderBookActions } from './actions';
export { default as OrderBookWidget } from './OrderBookWidget.svelte';
