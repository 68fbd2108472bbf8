import { afterEach, describe, expect, it, vi } from 'vitest';
import { registerKeptWork, registerPendingWork, takeKeptWork } from '../../shell/lifecycle';
import { resumeSendingPendingWorkForTests } from '../../shell/lifecycle/pendingWork';
import { resetReloadForTests } from '../../shell/lifecycle/reload';
import { expired, setSessionOwner } from '../session/state';
import { page } from './page';

const removals: Array<() => void> = [];

afterEach(() => {
  while (removals.length) removals.pop()!();
  resetReloadForTests();
  resumeSendingPendingWorkForTests();
  expired.set(false);
  sessionStorage.clear();
  vi.restoreAllMocks();
});

describe('the page reload', () => {
  it('of a refused session sends nothing with its token and keeps the work for the same user only', async () => {
    const restart = vi.spyOn(page, 'restart').mockImplementation(() => {});
    const sent = vi.fn(async () => false);
    removals.push(registerPendingWork(sent));
    removals.push(registerKeptWork('layout', () => ({ widgets: ['chart'] })));
    setSessionOwner('budi');
    expired.set(true);
    page.reload();
    await vi.waitFor(() => expect(restart).toHaveBeenCalledTimes(1));
    expect(sent).not.toHaveBeenCalled();
    // Another user signing in next in this window never receives it.
    expect(takeKeptWork('layout', 'sari')).toBeUndefined();
    expect(takeKeptWork('layout', 'budi')).toBeUndefined();
  });

  it('of a refused session gives the kept work to its user once', async () => {
    vi.spyOn(page, 'restart').mockImplementation(() => {});
    removals.push(registerKeptWork('layout', () => ({ widgets: ['chart'] })));
    removals.push(registerKeptWork('nothing', () => undefined));
    setSessionOwner('budi');
    expired.set(true);
    page.reload();
    await vi.waitFor(() => expect(sessionStorage.length).toBe(1));
    expect(takeKeptWork('nothing', 'budi')).toBeUndefined();
    expect(takeKeptWork('layout', 'budi')).toEqual({ widgets: ['chart'] });
    expect(takeKeptWork('layout', 'budi')).toBeUndefined();
  });

  it('of a session refused before anyone signed in leaves the work an earlier page kept', async () => {
    const restart = vi.spyOn(page, 'restart').mockImplementation(() => {});
    removals.push(registerKeptWork('layout', () => ({ widgets: ['chart'] })));
    setSessionOwner('budi');
    expired.set(true);
    page.reload();
    await vi.waitFor(() => expect(sessionStorage.length).toBe(1));
    resetReloadForTests();
    removals.pop()!();
    removals.push(registerKeptWork('layout', () => undefined));
    setSessionOwner('');
    page.reload();
    await vi.waitFor(() => expect(restart).toHaveBeenCalledTimes(2));
    expect(takeKeptWork('layout', 'budi')).toEqual({ widgets: ['chart'] });
  });

  it('of a good session sends the pending work first', async () => {
    const restart = vi.spyOn(page, 'restart').mockImplementation(() => {});
    const sent = vi.fn(async () => true);
    removals.push(registerPendingWork(sent));
    page.reload();
    await vi.waitFor(() => expect(restart).toHaveBeenCalledTimes(1));
    expect(sent).toHaveBeenCalledTimes(1);
  });
});
