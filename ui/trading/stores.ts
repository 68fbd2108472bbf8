import { sessionStore } from '../session/sessionStore';
import { tradeSocket } from '../stream/connection/sockets';
import { BalanceStore } from './balance/BalanceStore';
import { OrderStore } from './orders/OrderStore';
import { orderService } from './orders/orderService';
import { portfolioService } from './portfolio/portfolioService';
import { PositionStore } from './positions/PositionStore';
import { portfolioKey } from './shared/stream';

const key = () => portfolioKey(sessionStore.currentSession()?.user);

/** The window's one instance of each account store, shared by all of its views. */
export const orderStore = new OrderStore({ stream: tradeSocket, getOrders: () => orderService.getOrders(), key });
// A rejection frame need not name its order; the request it answers does.
orderService.onPlaced((ids, body) => orderStore.requestAnswered(ids, { code: body.code, type: body.isBuy ? 'BUY' : 'SELL' }));
export const balanceStore = new BalanceStore({
  stream: tradeSocket,
  getBalance: () => portfolioService.getBalance(),
  key,
});
export const positionStore = new PositionStore({
  stream: tradeSocket,
  getStocks: () => portfolioService.getStocks(),
  key,
});
