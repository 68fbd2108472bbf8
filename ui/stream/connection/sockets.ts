import { identityService } from '../../session/identity/identityService';
import { sessionStore } from '../../session/sessionStore';
import { ENDPOINT_CONFIG } from '../../shell/config/endpoints';
import { MarketSocket } from './MarketSocket';
import { TradeSocket } from './TradeSocket';
import { streamWorkerSocket } from './workerSocket';

const base = ENDPOINT_CONFIG.SOCKET_BASE_URL;

/** Both market connections live in the stream worker (else on the page, batched there). */
const marketStream = { webSocket: streamWorkerSocket(), batch: true };

/** Prices, trades and the market status; a flood's messages are handled a frame's worth at a time. */
export const marketSocket = new MarketSocket(base + '/market', () => identityService.generateMarketToken(), marketStream);

/** Order books only, so that their volume does not delay prices. */
export const orderBookSocket = new MarketSocket(base + '/market', () => identityService.generateMarketToken(), marketStream);

/** The account's orders, balance and positions; its key is asked for with the trading token. Not batched:
 * an order's status is shown the moment it comes, whatever the market sends. */
export const tradeSocket = new TradeSocket(base + '/trade', () =>
  identityService.generateTradeToken(sessionStore.currentTrade()?.token ?? ''),
);
