import { test, expect } from '@playwright/test';
import { HostProcess, TestUser, activeWindow, netWmState, waitFor } from '../support/host';

test('a second launch exits 0; the first instance stays the only process and comes forward', async () => {
  const user = new TestUser();
  const first = new HostProcess(user);
  try {
    await first.ready();
    const [win] = await waitFor(() => first.windows().length === 1 && first.windows(), 'the main window');
    await first.eval('await host.invoke("plugin:window|minimize", { label: "main" }); return null');
    await waitFor(() => netWmState(win).includes('_NET_WM_STATE_HIDDEN'), 'the window to be minimised');

    const second = new HostProcess(user);
    expect(await second.exited).toBe(0);
    expect(second.reports).toEqual([]);

    await waitFor(() => !netWmState(win).includes('_NET_WM_STATE_HIDDEN'), 'the window to leave the minimised state');
    await waitFor(() => activeWindow() === win, 'the window to take the focus');
    expect(user.processes()).toEqual([first.pid]);
    expect(first.exitCode).toBeUndefined();
  } finally {
    first.stop();
    await user.disposeWhenReleased();
  }
});

test('a lock and socket left by a process that died do not stop the next start', async () => {
  const user = new TestUser();
  const crashed = new HostProcess(user);
  try {
    await crashed.ready();
    crashed.child.kill('SIGKILL');
    await crashed.exited;
    const next = new HostProcess(user);
    try {
      await next.ready();
      expect(user.processes()).toEqual([next.pid]);
    } finally {
      next.stop();
    }
  } finally {
    crashed.stop();
    await user.disposeWhenReleased();
  }
});
