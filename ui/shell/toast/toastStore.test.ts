import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createToasts, DEFAULT_TOAST_DURATION_MS } from './toastStore';
import { toastLook } from './toastLook';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('toasts', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('shows a top-right toast with a v4 id and removes it after the default 3000 ms', () => {
    const { toastStore, toastQueue } = createToasts();
    const id = toastStore.show({ msg: 'Saved', variant: 'success' });
    expect(id).toMatch(UUID_V4);
    expect(get(toastQueue.topRight)).toMatchObject([{ id, message: 'Saved', variant: 'success' }]);
    expect(get(toastQueue.top)).toEqual([]);
    vi.advanceTimersByTime(DEFAULT_TOAST_DURATION_MS - 1);
    expect(get(toastQueue.topRight)).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(get(toastQueue.topRight)).toEqual([]);
  });

  it.each([
    { position: 'top-right', list: 'topRight' },
    { position: 'top', list: 'top' },
    { position: 'bottom', list: 'top' },
  ] as const)('position $position goes to the $list stack', ({ position, list }) => {
    const { toastStore, toastQueue } = createToasts();
    toastStore.info('x', { position });
    expect(get(toastQueue[list])).toHaveLength(1);
  });

  it.each(['success', 'info', 'warning', 'error'] as const)('%s shows with its variant and merged options', (variant) => {
    const { toastStore, toastQueue } = createToasts();
    toastStore[variant]('msg', { duration: 500, position: 'top' });
    expect(get(toastQueue.top)).toMatchObject([{ message: 'msg', variant }]);
    vi.advanceTimersByTime(500);
    expect(get(toastQueue.top)).toEqual([]);
  });

  it('keeps a toast with duration 0 until it is closed, and closing by hand clears its timer', () => {
    const { toastStore, toastQueue } = createToasts();
    const sticky = toastStore.show({ msg: 'stays', duration: 0 });
    const timed = toastStore.show({ msg: 'timed', duration: 1000 });
    expect(vi.getTimerCount()).toBe(1);
    toastQueue.close(timed);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60_000);
    expect(get(toastQueue.topRight).map((t) => t.id)).toEqual([sticky]);
    toastQueue.close(sticky);
    expect(get(toastQueue.topRight)).toEqual([]);
  });

  it('keeps the newest last and ignores an unknown id', () => {
    const { toastStore, toastQueue } = createToasts();
    toastStore.error('one', { position: 'top' });
    toastStore.error('two', { position: 'top' });
    toastQueue.close('no-such-id');
    expect(get(toastQueue.top).map((t) => t.message)).toEqual(['one', 'two']);
  });

  it('holds server text as text', () => {
    const { toastStore, toastQueue } = createToasts();
    toastStore.error('<img src=x onerror=alert(1)>');
    expect(get(toastQueue.topRight)[0]!.message).toBe('<img src=x onerror=alert(1)>');
  });

  it('falls back to the info look for an unknown variant', () => {
    expect(toastLook('purple')).toEqual(toastLook('info'));
    expect(toastLook('success').icon).toBe('lucide:circle-check');
  });
});
