import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TestBridge } from '../host/testBridge';
import { answerSendAndClose, closeWindowsAfterPendingWork, PENDING_SENT_EVENT, SEND_AND_CLOSE_EVENT } from './otherWindows';
import { registerPendingWork } from './pendingWork';

type Emitted = { target: { label: string }; event: string; payload: Record<string, unknown> };

const removals: Array<() => void> = [];
let bridge: TestBridge;
/** The page's listeners by event, as the host keeps them. */
let listeners: Map<string, number>;

beforeEach(() => {
  vi.useFakeTimers();
  bridge = new TestBridge().install();
  listeners = new Map();
  let nextEventId = 1;
  bridge.answers.set('plugin:event|listen', (args: { event: string; handler: number }) => {
    listeners.set(args.event, args.handler);
    return nextEventId++;
  });
  bridge.answers.set('plugin:event|unlisten', () => null);
  bridge.answers.set('plugin:window|destroy', () => null);
});
afterEach(() => {
  while (removals.length) removals.pop()!();
  TestBridge.uninstall();
  vi.useRealTimers();
});

/** The host delivering an event to this page. */
const deliver = (event: string, payload: unknown) => bridge.call(listeners.get(event)!, { event, id: 1, payload });
const emitted = () => bridge.calls.filter((c) => c.cmd === 'plugin:event|emit_to').map((c) => c.args as Emitted);

describe('closing other windows after their pending work', () => {
  it('keeps the windows that could not save or did not answer, and waits no longer than its bound', async () => {
    // Each other window answers as the test says, through the host, once asked.
    const answers: Record<string, boolean | undefined> = { 'main-2': true, 'main-3': false, 'main-4': undefined };
    bridge.answers.set('plugin:event|emit_to', (args: Emitted) => {
      const saved = answers[args.target.label];
      if (args.event === SEND_AND_CLOSE_EVENT && saved !== undefined) {
        setTimeout(() => deliver(PENDING_SENT_EVENT, { label: args.target.label, request: args.payload.request, saved }), 10);
      }
      return null;
    });
    let kept: string[] | undefined;
    void closeWindowsAfterPendingWork(['main-2', 'main-3', 'main-4'], 3000).then((labels) => (kept = labels));
    await vi.advanceTimersByTimeAsync(2999);
    expect(emitted().map((e) => [e.target.label, e.event, e.payload.from])).toEqual([
      ['main-2', SEND_AND_CLOSE_EVENT, 'main'],
      ['main-3', SEND_AND_CLOSE_EVENT, 'main'],
      ['main-4', SEND_AND_CLOSE_EVENT, 'main'],
    ]);
    expect(kept).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(kept).toEqual(['main-3', 'main-4']);
    expect(bridge.calls.at(-1)).toMatchObject({ cmd: 'plugin:event|unlisten', args: { event: PENDING_SENT_EVENT } });
  });

  it('resolves as soon as every window has answered, an answer to another request not counted', async () => {
    bridge.answers.set('plugin:event|emit_to', (args: Emitted) => {
      deliver(PENDING_SENT_EVENT, { label: args.target.label, request: -1, saved: false });
      deliver(PENDING_SENT_EVENT, { label: args.target.label, request: args.payload.request, saved: true });
      return null;
    });
    expect(await closeWindowsAfterPendingWork(['main-2'])).toEqual([]);
  });

  it('a window asked sends its work, answers, and closes only when all of it was saved', async () => {
    let saved = false;
    removals.push(registerPendingWork(() => Promise.resolve(saved)));
    bridge.answers.set('plugin:event|emit_to', () => null);
    removals.push(answerSendAndClose());
    await vi.advanceTimersByTimeAsync(0);
    deliver(SEND_AND_CLOSE_EVENT, { from: 'main-9', request: 4 });
    await vi.advanceTimersByTimeAsync(0);
    expect(emitted()).toEqual([{ target: { kind: 'Window', label: 'main-9' }, event: PENDING_SENT_EVENT, payload: { label: 'main', request: 4, saved: false } }]);
    expect(bridge.calls.some((c) => c.cmd === 'plugin:window|destroy')).toBe(false);
    saved = true;
    deliver(SEND_AND_CLOSE_EVENT, { from: 'main-9', request: 5 });
    await vi.advanceTimersByTimeAsync(0);
    expect(emitted().at(-1)!.payload).toEqual({ label: 'main', request: 5, saved: true });
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'plugin:window|destroy', args: { label: 'main' } });
  });
});
