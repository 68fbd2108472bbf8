import { orderBookSocket } from '../../stream/connection/sockets';
import { catalogService } from '../../stream/live/services';
import { OrderBookStore } from './OrderBookStore';

/** The window's one order-book store, shared by all of its views. */
export const orderBookStore = new OrderBookStore({
  socket: orderBookSocket,
  getOrderBook: (code) => catalogService.getOrderBook(code),
});
