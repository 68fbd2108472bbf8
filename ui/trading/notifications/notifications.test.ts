import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OrderFrame } from '../../stream/parse/tradeFrames';
import { mergeOrderFrame } from '../orders/merge';
import type { Order } from '../orders/types';
import type { TradeAudioKey, TradeNotifLevel } from '../settings/types';
import { createNotificationStrip, NOTIFICATION_LIFE_MS } from './notificationStrip';
import { createOrderNotifier, playTradeSound } from './notifyOrderEvent';
import { orderEventOutcome, WITHDRAW_ID_SUFFIX } from './orderEvent';

function frame(over: Partial<OrderFrame>): OrderFrame {
  return {
    action: 'O', status: 'OPEN', id: 7, jatsId: '', price: 4500, qty: 10, createdAt: '', message: '', expiry: 'day',
    orderType: 'limit', done: 0, code: 'BBRI', type: 'BUY', board: 'RG', gtc: false, reqId: '', fromWithdraw: false, fromAmend: false,
    ...over,
  };
}

function order(over: Partial<Order>): Order {
  return {
    id: 7, jatsId: '', jatsIdInt: 0n, status: 'OPEN', code: 'BBRI', type: 'BUY', board: 'RG', price: 4500, qty: 10, done: 0,
    gtc: false, expiry: 'day', orderType: 'limit', createdAt: '', message: '', reqId: '',
    ...over,
  };
}

type Case = {
  name: string;
  frame: Partial<OrderFrame>;
  order: Partial<Order>;
  isNew: boolean;
  /** Per level: [sounds, entries as "type id? msg"]. */
  expect: Record<TradeNotifLevel, [TradeAudioKey[], string[]]>;
};

const show = (o: ReturnType<typeof orderEventOutcome>) => o.entries.map((e) => `${e.type}${e.id ? ` [${e.id}]` : ''} ${e.parts.join(' • ')}`);
const none: [TradeAudioKey[], string[]] = [[], []];

const CASES: Case[] = [
  {
    name: 'a new order arriving as submitted',
    frame: { action: 'O', status: 'NEW' },
    order: { status: 'SUBMITTED' },
    isNew: true,
    expect: { All: [[], ['info SUBMITTED • BUY • BBRI@4500 • 10L']], Essentials: none, Silent: none },
  },
  {
    name: 'a known order becoming open (no entry, the open sound)',
    frame: { action: 'O', status: 'OPEN' },
    order: { status: 'OPEN' },
    isNew: false,
    expect: { All: [['general'], []], Essentials: [['general'], []], Silent: none },
  },
  {
    name: 'a partial match of 5 of 10 lots',
    frame: { action: 'M', status: 'OPEN', done: 5 },
    order: { status: 'OPEN', done: 5 },
    isNew: false,
    expect: {
      All: [['general', 'match'], ['success [7_PARTIAL MATCH] PARTIAL MATCH • BUY • BBRI@4500 • 5L']],
      Essentials: [['general', 'match'], ['success [7_PARTIAL MATCH] PARTIAL MATCH • BUY • BBRI@4500 • 5L']],
      Silent: none,
    },
  },
  {
    name: 'the full match',
    frame: { action: 'M', status: 'MATCHED', done: 10 },
    order: { status: 'MATCHED', done: 10 },
    isNew: false,
    expect: {
      All: [['match'], ['success [7_MATCHED] MATCHED • BUY • BBRI@4500 • 10L']],
      Essentials: [['match'], ['success [7_MATCHED] MATCHED • BUY • BBRI@4500 • 10L']],
      Silent: none,
    },
  },
  {
    name: 'a withdrawal',
    frame: { action: 'W', status: 'WITHDRAWN' },
    order: { status: 'WITHDRAWN' },
    isNew: false,
    expect: { All: [[], [`warning [7${WITHDRAW_ID_SUFFIX}] WITHDRAWN • BUY • BBRI@4500 • 10L`]], Essentials: none, Silent: none },
  },
  {
    name: 'a withdrawal refused with a message',
    frame: { action: 'W', status: '', message: 'Order already matched' },
    order: { status: 'OPEN' },
    isNew: false,
    expect: {
      All: [['general', 'bad'], ['error WITHDRAW • Order already matched']],
      Essentials: [['general', 'bad'], ['error WITHDRAW • Order already matched']],
      Silent: none,
    },
  },
  {
    name: 'a rejected order with its reason',
    frame: { action: 'R', status: 'BAD', message: 'Insufficient limit' },
    order: { status: 'BAD' },
    isNew: false,
    expect: {
      All: [['bad'], ['error BAD • BUY • BBRI@4500 • 10L • Insufficient limit']],
      Essentials: [['bad'], ['error BAD • BUY • BBRI@4500 • 10L • Insufficient limit']],
      Silent: none,
    },
  },
  {
    name: 'a refused withdrawal request comes back as a rejection',
    frame: { action: 'R', status: 'BAD', message: 'Too late', fromWithdraw: true },
    order: { status: 'BAD' },
    isNew: false,
    expect: {
      All: [['bad'], [`error [7${WITHDRAW_ID_SUFFIX}] BAD • BUY • BBRI@4500 • 10L • Too late`]],
      Essentials: [['bad'], [`error [7${WITHDRAW_ID_SUFFIX}] BAD • BUY • BBRI@4500 • 10L • Too late`]],
      Silent: none,
    },
  },
  {
    name: 'an amendment frame of a known order',
    frame: { action: 'A', status: 'OPEN' },
    order: { status: 'OPEN' },
    isNew: false,
    expect: { All: [['general'], []], Essentials: [['general'], []], Silent: none },
  },
];

describe('orderEventOutcome', () => {
  for (const c of CASES) {
    it.each(['All', 'Essentials', 'Silent'] as const)(`${c.name} under %s`, (level) => {
      const out = orderEventOutcome(frame(c.frame), order(c.order), c.isNew, level);
      expect([out.sounds, show(out)]).toEqual(c.expect[level]);
    });
  }
});

describe('notification strip', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps an id once while shown, the ten newest of twelve, and each entry for 5 s', () => {
    const strip = createNotificationStrip();
    strip.showWithId('7_PARTIAL MATCH', 'success', 'PARTIAL MATCH', 'BUY', 'BBRI@4500', '5L');
    strip.showWithId('7_PARTIAL MATCH', 'success', 'PARTIAL MATCH', 'BUY', 'BBRI@4500', '2L');
    expect(get(strip.items).map((i) => i.msg)).toEqual(['PARTIAL MATCH • BUY • BBRI@4500 • 5L']);
    vi.advanceTimersByTime(1000);
    for (let n = 1; n <= 11; n++) strip.info(`entry ${n}`);
    expect(get(strip.items).map((i) => i.msg)).toEqual([11, 10, 9, 8, 7, 6, 5, 4, 3, 2].map((n) => `entry ${n}`));
    vi.advanceTimersByTime(NOTIFICATION_LIFE_MS - 1);
    expect(get(strip.items)).toHaveLength(10);
    vi.advanceTimersByTime(1);
    expect(get(strip.items)).toHaveLength(0);
    // Gone, the same id shows again.
    strip.showWithId('7_PARTIAL MATCH', 'success', 'again');
    expect(get(strip.items).map((i) => i.msg)).toEqual(['again']);
  });

  it('a second partial match within 5 s plays the sound but adds no entry', () => {
    const strip = createNotificationStrip();
    const played: TradeAudioKey[] = [];
    const notify = createOrderNotifier({ level: () => 'All', strip, play: (k) => played.push(k) });
    const placed = mergeOrderFrame([], frame({ action: 'O', status: 'OPEN' }));
    const first = mergeOrderFrame(placed.data, frame({ action: 'M', status: 'OPEN', done: 3 }));
    notify(frame({ action: 'M', status: 'OPEN', done: 3 }), first.order, first.isNew);
    const second = mergeOrderFrame(first.data, frame({ action: 'M', status: 'OPEN', done: 2 }));
    notify(frame({ action: 'M', status: 'OPEN', done: 2 }), second.order, second.isNew);
    expect(played.filter((k) => k === 'match')).toHaveLength(2);
    expect(get(strip.items).map((i) => i.msg)).toEqual(['PARTIAL MATCH • BUY • BBRI@4500 • 3L']);
  });

  it('text stays text', () => {
    const strip = createNotificationStrip();
    strip.error('WITHDRAW', '<img src=x onerror=alert(1)>');
    expect(get(strip.items)[0].msg).toBe('WITHDRAW • <img src=x onerror=alert(1)>');
  });
});

describe('playTradeSound', () => {
  it.each([
    { key: 'match', off: 'disableMatchAudio' },
    { key: 'bad', off: 'disableBadAudio' },
    { key: 'general', off: 'disableTradeAudio' },
  ] as const)('$key is silenced by $off only', ({ key, off }) => {
    const players = { match: { play: vi.fn() }, bad: { play: vi.fn() }, general: { play: vi.fn() } };
    const sounds = players as unknown as Parameters<typeof playTradeSound>[2];
    const flags: Record<string, boolean> = { disableMatchAudio: false, disableBadAudio: false, disableTradeAudio: false };
    const settings = { get: (f: string) => flags[f] } as unknown as Parameters<typeof playTradeSound>[1];
    playTradeSound(key, settings, sounds);
    expect(players[key].play).toHaveBeenCalledTimes(1);
    flags[off] = true;
    playTradeSound(key, settings, sounds);
    expect(players[key].play).toHaveBeenCalledTimes(1);
    playTradeSound(key, settings, { ...sounds, [key]: undefined });
  });
});
