import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TestBridge } from '../host/testBridge';
import { CLOSE_REQUESTED_EVENT, flushPendingWork, followPageLeave, pageLeaving, registerPendingWork, sendPendingWork } from './pendingWork';

const removals: Array<() => void> = [];
const register = (work: () => unknown) => removals.push(registerPendingWork(work));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  while (removals.length) removals.pop()!();
  TestBridge.uninstall();
  vi.useRealTimers();
});

describe('pending work', () => {
  it('starts every piece before returning and waits for all answers, a failing one included', async () => {
    const started: string[] = [];
    let answer: () => void = () => {};
    register(() => started.push('a'));
    register(() => {
      started.push('b');
      throw new Error('broken');
    });
    register(() => {
      started.push('c');
      return new Promise<void>((resolve) => (answer = resolve));
    });
    let done = false;
    const flushed = flushPendingWork().then(() => (done = true));
    expect(started).toEqual(['a', 'b', 'c']);
    await vi.advanceTimersByTimeAsync(500);
    expect(done).toBe(false);
    answer();
    await flushed;
    expect(done).toBe(true);
  });

  it('gives up waiting after the limit', async () => {
    register(() => new Promise(() => {}));
    let done = false;
    void flushPendingWork(2000).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(1999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it.each<[string, Array<() => unknown>, boolean]>([
    ['every piece answered', [() => undefined, () => Promise.resolve({})], true],
    ['nothing is pending', [], true],
    ['a piece resolved false', [() => undefined, () => Promise.resolve(false)], false],
    ['a piece rejected', [() => Promise.reject(new Error('offline'))], false],
    ['a piece threw', [() => { throw new Error('broken'); }], false],
    ['a piece did not answer in time', [() => new Promise(() => {})], false],
  ])('sendPendingWork tells whether all was saved: %s', async (_case, works, saved) => {
    for (const work of works) register(work);
    const sent = sendPendingWork(2000);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await sent).toBe(saved);
  });

  it('a removed piece is not run', async () => {
    const work = vi.fn();
    const remove = registerPendingWork(work);
    remove();
    await flushPendingWork();
    expect(work).not.toHaveBeenCalled();
  });

  it('pagehide flushes with the page marked as leaving; pageshow ends that', () => {
    const seen: boolean[] = [];
    register(() => seen.push(pageLeaving()));
    const stop = followPageLeave();
    window.dispatchEvent(new Event('pagehide'));
    expect(seen).toEqual([true]);
    window.dispatchEvent(new Event('pageshow'));
    expect(pageLeaving()).toBe(false);
    stop();
    window.dispatchEvent(new Event('pagehide'));
    expect(seen).toEqual([true]);
    window.dispatchEvent(new Event('pageshow'));
  });

  it('in the host, a close request flushes first and then lets the window go', async () => {
    const bridge = new TestBridge().install();
    bridge.answers.set('plugin:event|listen', () => 7);
    bridge.answers.set('plugin:event|unlisten', () => null);
    bridge.answers.set('plugin:window|destroy', () => null);
    let answer: () => void = () => {};
    register(() => new Promise<void>((resolve) => (answer = resolve)));
    const stop = followPageLeave();
    await vi.advanceTimersByTimeAsync(0);
    const listen = bridge.calls.find((c) => c.cmd === 'plugin:event|listen')!;
    expect(listen.args).toMatchObject({ event: CLOSE_REQUESTED_EVENT, target: { kind: 'Window', label: 'main' } });
    bridge.call((listen.args as { handler: number }).handler, { event: CLOSE_REQUESTED_EVENT, id: 7, payload: null });
    await vi.advanceTimersByTimeAsync(100);
    expect(bridge.calls.some((c) => c.cmd === 'plugin:window|destroy')).toBe(false);
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:window|destroy')).toEqual([{ cmd: 'plugin:window|destroy', args: { label: 'main' } }]);
    stop();
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'plugin:event|unlisten', args: { event: CLOSE_REQUESTED_EVENT, eventId: 7 } });
  });
});
