import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocketFactory, flush, KeyCalls } from '../testing/fakeWebSocket';
import { TradeSocket } from './TradeSocket';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('TradeSocket', () => {
  it('subscribes channel first and hands out stock, balance and order frames', async () => {
    const factory = new FakeSocketFactory();
    const socket = new TradeSocket('ws://h/trade', new KeyCalls().request, { webSocket: factory.create });
    const heard: Array<[string, unknown]> = [];
    socket.onPortfolioStock((list) => heard.push(['stock', list.length]));
    const removeBalance = socket.onPortfolioBalance((b) => heard.push(['balance', b.cash]));
    socket.onOrder((o) => heard.push(['order', o.id]));
    socket.connect();
    await vi.advanceTimersByTimeAsync(1);
    const ws = factory.last;
    expect(ws.url).toBe('ws://h/trade?key=k1');
    ws.open();
    await flush();
    socket.subscribe('portfolio', 'order', '0012345_FIX');
    socket.unsubscribe('portfolio', 'stock', '0012345_OUCH');
    expect(ws.sent).toEqual(['sub|portfolio|order|0012345_FIX', 'unsub|portfolio|stock|0012345_OUCH']);
    for (const frame of [
      'stock$',
      'stock$BBCA:1:2:3:4|bad',
      'balance$1|2|3|4|5|6|7|8|9',
      'balance$1|2|3|4|5|6|7|8|9|0',
      'order$M|OPEN|42|J|1000|10|0|m|day|limit|3|BBCA|BUY|RG|true',
      'order$R|BAD|7|J|1000|10|0|m|day|limit|',
      'price$BBCA|1|1|1|1|1',
    ]) {
      ws.receive(frame);
    }
    removeBalance();
    ws.receive('balance$1|9|3|4|5|6|7|8|9|0');
    expect(heard).toEqual([['stock', 0], ['stock', 1], ['balance', 2], ['order', 7]]);
  });
});
