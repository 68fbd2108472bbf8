import { writable } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { followConnections, wantedConnections, type ConnectableSocket, type ConnectionInput } from './connections';

class FakeSocket implements ConnectableSocket {
  connects = 0;
  disposes = 0;
  onStale: (() => void) | undefined;
  get open(): boolean {
    return this.connects > this.disposes;
  }
  connect(onStale?: () => void): () => void {
    this.connects += 1;
    this.onStale = onStale;
    let done = false;
    return () => {
      if (done) return;
      done = true;
      this.disposes += 1;
    };
  }
}

function setup(initial: ConnectionInput) {
  const input = writable(initial);
  const sockets = { market: new FakeSocket(), orderBook: new FakeSocket(), trade: new FakeSocket() };
  const stop = followConnections(input, sockets);
  const open = () => [sockets.market.open, sockets.orderBook.open, sockets.trade.open];
  return { input, sockets, stop, open };
}

describe('which connections run', () => {
  it.each([
    { online: true, hasSession: true, tradeToken: 't', want: [true, true, true] },
    { online: true, hasSession: true, tradeToken: null, want: [true, true, false] },
    { online: false, hasSession: true, tradeToken: 't', want: [false, false, false] },
    { online: true, hasSession: false, tradeToken: null, want: [false, false, false] },
  ])('online $online, session $hasSession, trading $tradeToken -> $want', ({ want, ...input }) => {
    const w = wantedConnections(input);
    expect([w.market, w.orderBook, w.trade]).toEqual(want);
    const { open, stop } = setup(input);
    expect(open()).toEqual(want);
    stop();
  });
});

describe('the layout drives the connections', () => {
  it('losing the network closes all three; coming back opens them again', () => {
    const { input, sockets, open, stop } = setup({ online: true, hasSession: true, tradeToken: 't' });
    input.set({ online: false, hasSession: true, tradeToken: 't' });
    expect(open()).toEqual([false, false, false]);
    input.set({ online: true, hasSession: true, tradeToken: 't' });
    expect(open()).toEqual([true, true, true]);
    expect([sockets.market.connects, sockets.orderBook.connects, sockets.trade.connects]).toEqual([2, 2, 2]);
    stop();
    expect(open()).toEqual([false, false, false]);
  });

  it('a trading sign-in opens only the trade connection, a sign-out closes only it', () => {
    const { input, sockets, open, stop } = setup({ online: true, hasSession: true, tradeToken: null });
    input.set({ online: true, hasSession: true, tradeToken: 'a' });
    expect(open()).toEqual([true, true, true]);
    input.set({ online: true, hasSession: true, tradeToken: null });
    expect(open()).toEqual([true, true, false]);
    expect([sockets.market.connects, sockets.orderBook.connects]).toEqual([1, 1]);
    stop();
  });

  it('a new trading token reconnects the trade connection; an unchanged input reconnects nothing', () => {
    const { input, sockets, stop } = setup({ online: true, hasSession: true, tradeToken: 'a' });
    input.set({ online: true, hasSession: true, tradeToken: 'a' });
    expect(sockets.trade.connects).toBe(1);
    input.set({ online: true, hasSession: true, tradeToken: 'b' });
    expect([sockets.trade.connects, sockets.trade.disposes]).toEqual([2, 1]);
    expect(sockets.market.connects).toBe(1);
    stop();
  });

  it('a dead connection is closed and opened again, once; a stale callback of an old connection does nothing', () => {
    const { sockets, stop } = setup({ online: true, hasSession: true, tradeToken: null });
    const firstStale = sockets.market.onStale!;
    firstStale();
    expect([sockets.market.connects, sockets.market.disposes]).toEqual([2, 1]);
    firstStale();
    expect([sockets.market.connects, sockets.market.disposes]).toEqual([2, 1]);
    sockets.market.onStale!();
    expect([sockets.market.connects, sockets.market.disposes]).toEqual([3, 2]);
    expect(sockets.orderBook.connects).toBe(1);
    stop();
  });
});
