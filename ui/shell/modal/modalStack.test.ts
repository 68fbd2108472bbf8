import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { createModalStack, HELD_REQUEST_BOUND_MS, isBoundReached, type CloseRequest, type ModalOptions, type ModalView } from './modalStack';
import { confirmOn } from './confirmation';

const View = (() => {}) as unknown as ModalView;
const Other = (() => {}) as unknown as ModalView;

describe('modal stack', () => {
  it('numbers entries from 1, passes the other options on as props and reports the open state', () => {
    const stack = createModalStack();
    expect(get(stack.isDialogOpen)).toBe(false);
    const a = stack.open(View, { title: 'A' });
    const b = stack.open(Other, { dismissible: false, body: 'B' });
    expect([a, b]).toEqual([1, 2]);
    const entries = get(stack.entries);
    expect(entries.map((e) => e.Element)).toEqual([View, Other]);
    expect(entries[0]!.props).toEqual({ title: 'A', modalId: 1 });
    expect(entries[1]!.props).toEqual({ body: 'B', modalId: 2 });
    expect(entries[1]!.dismissible).toBe(false);
    expect(get(stack.length)).toBe(2);
    expect(get(stack.isDialogOpen)).toBe(true);
  });

  it('opens a fixed id only once and returns the same id both times', () => {
    const stack = createModalStack();
    const first = stack.open(View, { modalId: 'session-expired' });
    const second = stack.open(View, { modalId: 'session-expired' });
    expect(first).toBe('session-expired');
    expect(second).toBe('session-expired');
    expect(get(stack.length)).toBe(1);
    // Once closed, the fixed id may open again.
    stack.close();
    stack.open(View, { modalId: 'session-expired' });
    expect(get(stack.length)).toBe(1);
  });

  it('forces dismissible off for a dialog closed only by its own action', () => {
    const stack = createModalStack();
    stack.open(View, { actionClose: true, dismissible: true });
    expect(get(stack.entries)[0]).toMatchObject({ actionClose: true, dismissible: false });
  });

  const cases: Array<{ name: string; options: ModalOptions; source: CloseRequest; closes: boolean }> = [
    { name: 'Escape, dismissible', options: {}, source: 'escape', closes: true },
    { name: 'Escape, not dismissible', options: { dismissible: false }, source: 'escape', closes: true },
    { name: 'back, not dismissible', options: { dismissible: false }, source: 'back', closes: true },
    { name: 'backdrop, dismissible', options: {}, source: 'backdrop', closes: true },
    { name: 'backdrop, not dismissible', options: { dismissible: false }, source: 'backdrop', closes: false },
    { name: 'Escape, action close', options: { actionClose: true }, source: 'escape', closes: false },
    { name: 'back, action close', options: { actionClose: true }, source: 'back', closes: false },
    { name: 'backdrop, action close', options: { actionClose: true }, source: 'backdrop', closes: false },
  ];
  it.each(cases)('close request: $name', ({ options, source, closes }) => {
    const stack = createModalStack();
    stack.open(View, options);
    expect(stack.requestClose(source)).toBe(closes);
    expect(get(stack.length)).toBe(closes ? 0 : 1);
  });

  it('closes only the top dialog, and an empty stack ignores close requests', () => {
    const stack = createModalStack();
    expect(stack.requestClose('escape')).toBe(false);
    stack.close();
    const lower = stack.open(View);
    stack.open(Other);
    stack.requestClose('escape');
    expect(get(stack.entries).map((e) => e.modalId)).toEqual([lower]);
  });

  it('a top dialog closed only by its own action shields the one below', () => {
    const stack = createModalStack();
    stack.open(View);
    stack.open(Other, { actionClose: true });
    stack.requestClose('escape');
    stack.requestClose('back');
    expect(get(stack.length)).toBe(2);
  });

  it('a held dialog ignores every close request until released', () => {
    const stack = createModalStack();
    const id = stack.open(View);
    stack.holdOpen(id, true);
    for (const source of ['escape', 'backdrop', 'back'] as const) expect(stack.requestClose(source)).toBe(false);
    expect(get(stack.length)).toBe(1);
    stack.holdOpen(id, false);
    expect(stack.requestClose('escape')).toBe(true);
    // Holding a dialog that is not open holds nothing.
    stack.holdOpen('order', true);
    stack.open(View, { modalId: 'order' });
    expect(stack.requestClose('escape')).toBe(true);
  });

  it('clear empties the stack, held dialogs too, and tells each removal; the next held dialog holds again', () => {
    const stack = createModalStack();
    const a = stack.open(View);
    const b = stack.open(Other);
    stack.holdOpen(b, true);
    const removed: number[] = [];
    stack.onRemoved(a, () => removed.push(1));
    stack.onRemoved(b, () => removed.push(2));
    stack.clear();
    expect(get(stack.length)).toBe(0);
    expect(removed).toEqual([1, 2]);
    expect(get(stack.held).size).toBe(0);
    const c = stack.open(View);
    stack.holdOpen(c, true);
    expect(stack.requestClose('escape')).toBe(false);
  });

  it('removes a given entry by id while it is open, and ignores unknown ids', () => {
    const stack = createModalStack();
    const a = stack.open(View);
    const b = stack.open(Other);
    expect(stack.closeById(a)).toBe(true);
    expect(stack.closeById(a)).toBe(false);
    expect(stack.closeById(999)).toBe(false);
    expect(get(stack.entries).map((e) => e.modalId)).toEqual([b]);
  });

  it('a held dialog is closed by nothing until it is released, and whileHeld always releases', async () => {
    const stack = createModalStack();
    const a = stack.open(View);
    const b = stack.open(Other);
    stack.holdOpen(b, true);
    expect(get(stack.held).has(b)).toBe(true);
    stack.close();
    expect(stack.closeById(b)).toBe(false);
    for (const source of ['escape', 'back', 'backdrop'] as const) expect(stack.requestClose(source)).toBe(false);
    expect(get(stack.entries).map((e) => e.modalId)).toEqual([a, b]);

    let finish!: (value: string) => void;
    const sent = stack.whileHeld(a, () => new Promise<string>((resolve) => (finish = resolve)));
    expect(stack.closeById(a)).toBe(false);
    finish('done');
    await expect(sent).resolves.toBe('done');
    await expect(stack.whileHeld(a, () => Promise.reject(new Error('offline')))).rejects.toThrow('offline');
    expect(get(stack.held).has(a)).toBe(false);

    stack.holdOpen(b, false);
    expect(stack.closeById(b)).toBe(true);
    expect(stack.closeById(a)).toBe(true);
  });

  it('holds count per id: a dialog is held until every hold on it is released', () => {
    const stack = createModalStack();
    const id = stack.open(View);
    stack.holdOpen(id, true);
    stack.holdOpen(id, true);
    stack.holdOpen(id, false);
    expect(get(stack.held).has(id)).toBe(true);
    expect(stack.closeById(id)).toBe(false);
    stack.holdOpen(id, false);
    expect(get(stack.held).has(id)).toBe(false);
    // A release too many does not carry over to the next hold.
    stack.holdOpen(id, false);
    stack.holdOpen(id, true);
    expect(stack.closeById(id)).toBe(false);
    stack.holdOpen(id, false);

    let finishFirst!: () => void;
    const first = stack.whileHeld(id, () => new Promise<void>((resolve) => (finishFirst = resolve)));
    let finishSecond!: () => void;
    const second = stack.whileHeld(id, () => new Promise<void>((resolve) => (finishSecond = resolve)));
    finishFirst();
    return first.then(async () => {
      expect(stack.closeById(id)).toBe(false);
      finishSecond();
      await second;
      expect(stack.closeById(id)).toBe(true);
    });
  });

  it('a held request has a bound: there its signal aborts as a time-out and the dialog is released', async () => {
    vi.useFakeTimers();
    try {
      const stack = createModalStack();
      const id = stack.open(View);
      let signal!: AbortSignal;
      let settle!: (v: string) => void;
      const sent = stack.whileHeld(id, (s) => {
        signal = s;
        return new Promise<string>((resolve) => (settle = resolve));
      });
      vi.advanceTimersByTime(HELD_REQUEST_BOUND_MS - 1);
      expect(signal.aborted).toBe(false);
      expect(stack.closeById(id)).toBe(false);
      vi.advanceTimersByTime(1);
      expect(signal.aborted).toBe(true);
      expect(isBoundReached(signal)).toBe(true);
      expect(get(stack.held).has(id)).toBe(false);
      settle('late');
      await expect(sent).resolves.toBe('late');
      expect(stack.closeById(id)).toBe(true);
      // A request answered in time is never aborted, and its bound is cleared.
      const other = stack.open(View);
      let seen!: AbortSignal;
      await stack.whileHeld(other, async (s) => ((seen = s), 'ok'), 1000);
      vi.advanceTimersByTime(5000);
      expect(seen.aborted).toBe(false);
      expect(isBoundReached(seen)).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('names the topmost layer element as the active one', () => {
    const stack = createModalStack();
    const a = stack.open(View);
    const b = stack.open(Other);
    const elA = document.createElement('div');
    const elB = document.createElement('div');
    stack.setLayerRef(a, elA);
    stack.setLayerRef(b, elB);
    expect(get(stack.activeModalRef)).toBe(elB);
    stack.close();
    expect(get(stack.activeModalRef)).toBe(elA);
    stack.close();
    expect(get(stack.activeModalRef)).toBeNull();
  });
});

describe('confirmation', () => {
  const propsOfTop = (stack: ReturnType<typeof createModalStack>) => {
    const entries = get(stack.entries);
    return entries[entries.length - 1]!.props as unknown as { onOk: () => void; onNo: () => void; onClose: () => void };
  };

  it('resolves true for OK even though the teardown reports a close afterwards', async () => {
    const stack = createModalStack();
    const answer = confirmOn(stack, View, { title: 'Sure?' });
    const props = propsOfTop(stack);
    props.onOk();
    props.onClose();
    await expect(answer).resolves.toBe(true);
    expect(get(stack.length)).toBe(0);
  });

  it('resolves false for the no button and closes the dialog', async () => {
    const stack = createModalStack();
    const answer = confirmOn(stack, View);
    propsOfTop(stack).onNo();
    await expect(answer).resolves.toBe(false);
    expect(get(stack.length)).toBe(0);
  });

  it.each<CloseRequest>(['escape', 'back', 'backdrop'])('resolves false when %s closes it', async (source) => {
    const stack = createModalStack();
    const answer = confirmOn(stack, View);
    stack.requestClose(source);
    await expect(answer).resolves.toBe(false);
  });

  it('keeps the first answer when OK comes after the dialog already went', async () => {
    const stack = createModalStack();
    const answer = confirmOn(stack, View);
    const props = propsOfTop(stack);
    stack.close();
    props.onOk();
    await expect(answer).resolves.toBe(false);
  });

  it('passes the caller options through and honours stack options', async () => {
    const stack = createModalStack();
    const settled = vi.fn();
    void confirmOn(stack, View, { title: 'T', body: 'B', okText: 'Yes', hideNo: true, actionClose: true }).then(settled);
    const entry = get(stack.entries)[0]!;
    expect(entry.props).toMatchObject({ title: 'T', body: 'B', okText: 'Yes', hideNo: true });
    expect(entry.actionClose).toBe(true);
    stack.requestClose('escape');
    await Promise.resolve();
    expect(settled).not.toHaveBeenCalled();
  });
});
