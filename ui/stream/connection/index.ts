export {
  WebSocketConnection,
  socketStateText,
  browserWebSocket,
  FAILED_TO_CONNECT,
  OPEN_TIMEOUT_MS,
  type SocketState,
  type WebSocketLike,
  type WebSocketFactory,
  type ConnectResult,
  type ConnectionStateListener,
} from './WebSocketConnection';
export {
  StreamSocket,
  FIRST_ATTEMPT_DELAY_MS,
  RETRY_AFTER_FAILURE_MS,
  RETRY_AFTER_CLOSE_MS,
  PING_INTERVAL_MS,
  PONG_WAIT_MS,
  type KeyRequest,
  type StreamSocketOptions,
} from './StreamSocket';
export { MarketSocket, ALL_TRADES, type MarketSocketOptions } from './MarketSocket';
export { TradeSocket } from './TradeSocket';
export { FrameBatch, BATCH_MS, batchSchedule, type BatchSchedule, type FrameBatchOptions } from './frameBatch';
export { ListenerList, KeyedListeners } from './listeners';
export { marketSocket, orderBookSocket, tradeSocket } from './sockets';
