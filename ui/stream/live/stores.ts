import { marketSocket } from '../connection/sockets';
import { LivePriceStore } from './livePriceStore';
import { MarketStatusStore } from './marketStatusStore';
import { MoverStore } from './moverStore';
import { ServerClock } from './serverClock';
import { catalogService, miscService, moverService } from './services';

/** One of each per window, shared by all of its views. */
export const livePriceStore = new LivePriceStore(marketSocket, catalogService);
export const marketStatusStore = new MarketStatusStore(marketSocket, miscService);
export const moverStore = new MoverStore(moverService);
export const serverClock = new ServerClock(miscService);
