import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PAGE_LEAVE_WAIT_MS, registerPendingWork } from './pendingWork';
import { reloadAfterPendingWork, resetReloadForTests } from './reload';

const removals: Array<() => void> = [];

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  while (removals.length) removals.pop()!();
  resetReloadForTests();
  vi.useRealTimers();
});

describe('reload after the pending work', () => {
  it('sends the pending work first and reloads only once it has answered', async () => {
    let answer: () => void = () => {};
    const sent = vi.fn(() => new Promise<void>((resolve) => (answer = resolve)));
    removals.push(registerPendingWork(sent));
    const reload = vi.fn();
    const done = reloadAfterPendingWork(reload);
    expect(sent).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(PAGE_LEAVE_WAIT_MS - 1);
    expect(reload).not.toHaveBeenCalled();
    answer();
    await done;
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('reloads at the bound when the work does not answer, and several calls make one reload', async () => {
    const sent = vi.fn(() => new Promise(() => {}));
    removals.push(registerPendingWork(sent));
    const reload = vi.fn();
    void reloadAfterPendingWork(reload);
    void reloadAfterPendingWork(reload);
    await vi.advanceTimersByTimeAsync(PAGE_LEAVE_WAIT_MS - 1);
    expect(reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(sent).toHaveBeenCalledTimes(1);
  });

  it('with nothing pending, reloads at once', async () => {
    const reload = vi.fn();
    await reloadAfterPendingWork(reload);
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
