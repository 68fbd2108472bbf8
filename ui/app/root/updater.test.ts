import { describe, expect, it, vi } from 'vitest';
import { get, writable } from 'svelte/store';
import { connectUpdater, followUpdateInfo, updaterLink, type UpdaterLink } from './updater';

function fakeUpdater() {
  const info = writable<{ required: boolean; ignored: boolean } | null>(null);
  const updater: UpdaterLink = { check: vi.fn(), info, dialog: (() => {}) as unknown as UpdaterLink['dialog'] };
  return { info, updater };
}

describe('followUpdateInfo', () => {
  it('opens one action-closed dialog per piece of information and closes it when replaced or cleared', () => {
    const { info, updater } = fakeUpdater();
    const log: string[] = [];
    let next = 0;
    const modal = {
      open: vi.fn((_v: unknown, o: { actionClose: boolean }) => {
        log.push(`open ${++next} ${o.actionClose}`);
        return next;
      }),
      closeById: vi.fn((id: number) => log.push(`close ${id}`)),
    };
    const stop = followUpdateInfo(updater, modal);
    info.set({ required: false, ignored: false });
    info.set({ required: true, ignored: false });
    info.set({ required: false, ignored: true });
    info.set(null);
    stop();
    expect(log).toEqual(['open 1 true', 'close 1', 'open 2 true', 'close 2']);
  });
});

it('an updater connects and disconnects itself', () => {
  const { updater } = fakeUpdater();
  expect(get(updaterLink)).toBeNull();
  const disconnect = connectUpdater(updater);
  expect(get(updaterLink)).toBe(updater);
  disconnect();
  expect(get(updaterLink)).toBeNull();
});
