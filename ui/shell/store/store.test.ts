import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { frameCoalescer, frameTurns, ON_TIME_FRAMES_TO_MERGE, type FrameRequest } from './frame';
import { KeyedPoller } from './poller';
import { RefCounted, RefCountedMap } from './refCounted';
import { settable, tellEach } from './settable';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('RefCountedMap', () => {
  it('the first subscriber of a key starts it, the last stops it; removers count once', () => {
    const log: string[] = [];
    const map = new RefCountedMap<string, { n: number }, string>({
      create: (k) => (log.push(`create ${k}`), { n: 0 }),
      start: (k, _e, l) => log.push(`start ${k} ${l}`),
      join: (k, _e, l) => log.push(`join ${k} ${l}`),
      stop: (k) => log.push(`stop ${k}`),
    });
    const a = map.subscribe('X', 'a');
    const b = map.subscribe('X', 'a');
    map.subscribe('Y', 'c');
    expect(map.subscribers('X')).toEqual(['a', 'a']);
    a();
    a();
    expect(map.count('X')).toBe(1);
    b();
    expect(map.has('X')).toBe(false);
    const again = map.subscribe('X', 'd');
    b();
    expect(map.count('X')).toBe(1);
    again();
    expect(log).toEqual(['create X', 'start X a', 'join X a', 'create Y', 'start Y c', 'stop X', 'create X', 'start X d', 'stop X']);
  });

  it('RefCounted without keys', () => {
    const start = vi.fn();
    const stop = vi.fn();
    const counted = new RefCounted<number>({ start, stop });
    const r1 = counted.subscribe(1);
    const r2 = counted.subscribe(2);
    expect([start.mock.calls.length, counted.count]).toEqual([1, 2]);
    r1();
    r2();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});

describe('KeyedPoller', () => {
  function setup(delay = 1000) {
    const runs: Array<{ key: string; resolve: (v: number) => void }> = [];
    const answers: Array<[string, number]> = [];
    const poller = new KeyedPoller<string, number>({
      run: (key) => new Promise((resolve) => runs.push({ key, resolve })),
      answer: (key, v) => answers.push([key, v]),
      nextDelay: () => delay,
    });
    return { runs, answers, poller };
  }

  it('re-arms after each answer, never while a run is out', async () => {
    const { runs, answers, poller } = setup();
    poller.start('a');
    await vi.advanceTimersByTimeAsync(5000);
    expect(runs).toHaveLength(1);
    runs[0].resolve(1);
    await vi.advanceTimersByTimeAsync(999);
    expect(runs).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toHaveLength(2);
    expect(answers).toEqual([['a', 1]]);
  });

  it('a restart clears the armed timer and voids the run in flight: one chain per key', async () => {
    const { runs, answers, poller } = setup();
    poller.start('a');
    poller.start('a');
    runs[0].resolve(1);
    runs[1].resolve(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(answers).toEqual([['a', 2]]);
    poller.start('a');
    runs[2].resolve(3);
    await vi.advanceTimersByTimeAsync(1000);
    expect(runs).toHaveLength(4);
    poller.stop('a');
    runs[3].resolve(4);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(runs).toHaveLength(4);
    expect(answers.map(([, v]) => v)).toEqual([2, 3]);
  });

  it('a negative delay ends the key; a rejecting run is logged and ends it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { runs, poller } = setup(-1);
    poller.start('a');
    runs[0].resolve(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(poller.active('a')).toBe(false);
    const failing = new KeyedPoller<string, number>({ run: () => Promise.reject(new Error('x')), answer: () => {}, nextDelay: () => 10 });
    failing.start('b');
    await vi.advanceTimersByTimeAsync(100);
    expect(failing.active('b')).toBe(false);
    expect(console.error).toHaveBeenCalled();
  });
});

describe('settable and tellEach', () => {
  it('a settable holder reads and sets through value; tellEach survives a throwing listener', () => {
    const onSet = vi.fn();
    const h = settable<number>(1, onSet);
    const seen: number[] = [];
    h.subscribe((v) => seen.push(v));
    h.value = 2;
    h.update((v) => v + 1);
    expect([h.value, seen, onSet.mock.calls.length]).toEqual([3, [1, 2, 3], 2]);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const heard: number[] = [];
    tellEach([() => { throw new Error('x'); }, () => heard.push(1)], (fn) => fn());
    expect(heard).toEqual([1]);
  });
});

describe('frameCoalescer', () => {
  it('runs once per frame however often asked; cancel drops it; flush runs it now', () => {
    const frames: Array<() => void> = [];
    const request: FrameRequest = (run) => {
      frames.push(run);
      return () => frames.splice(frames.indexOf(run), 1);
    };
    let runs = 0;
    const c = frameCoalescer(() => runs++, request);
    c.request();
    c.request();
    expect(frames).toHaveLength(1);
    frames.splice(0).forEach((run) => run());
    c.request();
    c.cancel();
    c.request();
    c.flush();
    expect([runs, frames.length]).toEqual([2, 0]);
  });

  it('a scheduler that runs at once runs every request', () => {
    let runs = 0;
    const c = frameCoalescer(
      () => runs++,
      (run) => {
        run();
        return () => {};
      },
    );
    c.request();
    c.request();
    expect(runs).toBe(2);
  });
});

describe('frameTurns', () => {
  function manualFrames() {
    const waiting: Array<() => void> = [];
    const request: FrameRequest = (run) => {
      waiting.push(run);
      return () => waiting.splice(waiting.indexOf(run), 1);
    };
    return { request, waiting, next: () => waiting.splice(0).forEach((run) => run()) };
  }

  it('under a flood the two halves take turns, each drawing every other frame; a lone change draws at the next frame', () => {
    const frames = manualFrames();
    const turns = frameTurns(frames.request);
    const drawn: string[] = [];
    const views = ['a', 'b', 'c', 'd'].map((name) => frameCoalescer(() => drawn.push(name), turns()));
    const perFrame: string[][] = [];
    for (let f = 0; f < 4; f++) {
      views.forEach((v) => v.request());
      frames.next();
      perFrame.push(drawn.splice(0));
    }
    // a and c share a half, b and d the other.
    expect(perFrame).toEqual([['a', 'c'], ['b', 'd'], ['a', 'c'], ['b', 'd']]);
    // One frame asked for at a time, however many views wait.
    views.forEach((v) => v.request());
    expect(frames.waiting).toHaveLength(1);
    frames.next();
    frames.next();
    drawn.splice(0);
    // Quiet again: whichever half a change falls in, it is drawn at the next frame.
    for (const v of [views[1], views[0], views[1]]) {
      v.request();
      frames.next();
    }
    expect(drawn).toEqual(['b', 'a', 'b']);
    expect(frames.waiting).toHaveLength(0);
  });

  it('a cancelled view is not drawn and the last cancel gives the frame back; a view that throws stops no other', () => {
    const frames = manualFrames();
    const turns = frameTurns(frames.request);
    const drawn: string[] = [];
    const a = frameCoalescer(() => drawn.push('a'), turns());
    const b = frameCoalescer(() => drawn.push('b'), turns());
    a.request();
    b.request();
    a.cancel();
    b.cancel();
    expect(frames.waiting).toHaveLength(0);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const bad = frameCoalescer(() => {
      throw new Error('view failed');
    }, turns());
    const c = frameCoalescer(() => drawn.push('c'), turns());
    bad.request();
    c.request();
    a.request();
    frames.next();
    frames.next();
    expect(drawn.sort()).toEqual(['a', 'c']);
    expect(logged).toHaveBeenCalledWith('store listener failed', expect.objectContaining({ message: 'view failed' }));
    // A scheduler that runs at once (no window) leaves nothing waiting.
    const atOnce = frameTurns((run) => {
      run();
      return () => {};
    });
    let runs = 0;
    const now = frameCoalescer(() => runs++, atOnce());
    now.request();
    now.request();
    expect(runs).toBe(2);
  });

  it('while frames run late the views spread over up to four groups, and go back to two once frames keep time', () => {
    const frames = manualFrames();
    let at = 0;
    const turns = frameTurns(frames.request, () => at);
    const drawn: string[] = [];
    const views = ['a', 'b', 'c', 'd'].map((name) => frameCoalescer(() => drawn.push(name), turns()));
    const flood = (count: number, intervalMs: number) => {
      const perFrame: string[][] = [];
      for (let f = 0; f < count; f++) {
        views.forEach((v) => v.request());
        frames.next();
        at += intervalMs;
        perFrame.push(drawn.splice(0));
      }
      return perFrame;
    };
    // Each late frame adds a group: from two (a and c, b and d) to three, then four, never more.
    expect(flood(6, 40)).toEqual([['a', 'c'], ['b'], ['c'], ['d'], ['a'], ['b']]);
    // Frames on time again: one group goes back after every run of them, two is the least.
    const back = flood(3 * ON_TIME_FRAMES_TO_MERGE, 16);
    const pairs = (perFrame: string[][]) => perFrame.map((names) => names.join('')).sort();
    expect(pairs(back.slice(-2))).toEqual(['ac', 'bd']);
    // However the groups change, no view waits longer than the two group counts side by side.
    for (let f = 0; f + 7 <= back.length; f++) expect(new Set(back.slice(f, f + 7).flat()).size).toBe(4);
    // A rest between two changes is no late frame.
    while (frames.waiting.length) frames.next();
    drawn.splice(0);
    at += 5000;
    views[0]!.request();
    frames.next();
    expect(drawn.splice(0)).toEqual(['a']);
    expect(pairs(flood(2, 16))).toEqual(['ac', 'bd']);
  });
});
