import { marketSocket } from '../connection/sockets';
import { RunningTradeStore } from './RunningTradeStore';

/** One per window, shared by all of its running-trade views. */
export const runningTradeStore = new RunningTradeStore(marketSocket);
