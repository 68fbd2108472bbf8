import { test, expect } from '@playwright/test';
import { chmodSync, statSync } from 'node:fs';
import { createConnection, type Socket } from 'node:net';
import { join } from 'node:path';
import { HostProcess, TestUser, activeWindow, netWmState, waitFor } from '../support/host';

/** Connects to the running instance's socket and then sends nothing. */
async function stalledCaller(path: string): Promise<{ socket: Socket; closed: () => boolean; greeting: () => string }> {
  let closed = false;
  let greeting = '';
  const socket = createConnection(path);
  socket.setEncoding('utf8');
  socket.on('data', (d: string) => (greeting += d));
  socket.on('close', () => (closed = true));
  socket.on('error', () => {});
  await new Promise<void>((res, rej) => {
    socket.once('connect', () => res());
    socket.once('error', rej);
  });
  return { socket, closed: () => closed, greeting: () => greeting };
}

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

test('a caller that connects and stalls does not freeze the first instance, and a later launch still hands over', async () => {
  const user = new TestUser();
  const first = new HostProcess(user);
  try {
    await first.ready();
    const stalled = await stalledCaller(join(user.env.XDG_RUNTIME_DIR!, 'id.co.vantrel-sic'));
    await waitFor(() => stalled.greeting() === 'id.co.vantrel-siw\n', 'the greeting');
    // The page is served by the same main loop: it answers while the stalled caller is connected.
    expect(await first.eval('return 6 * 7')).toBe(42);
    expect(stalled.closed()).toBe(false);

    const second = new HostProcess(user);
    expect(await second.exited).toBe(0);
    expect(user.processes()).toEqual([first.pid]);
    // The stalled caller is dropped once its time is up.
    await waitFor(() => stalled.closed(), 'the stalled caller to be dropped');
    stalled.socket.destroy();
    expect(first.exitCode).toBeUndefined();
  } finally {
    first.stop();
    await user.disposeWhenReleased();
  }
});

test('with an unsafe runtime folder the guard says why and uses a folder of the user\'s own', async () => {
  const user = new TestUser();
  chmodSync(user.env.XDG_RUNTIME_DIR!, 0o770);
  const first = new HostProcess(user);
  try {
    await first.ready();
    expect(first.stderr).toContain(`single instance: cannot keep the lock and socket in ${user.env.XDG_RUNTIME_DIR}: other users may write to it`);
    const own = join(user.env.XDG_CACHE_HOME!, 'id.co.vantrel-si');
    expect(statSync(own).mode & 0o777).toBe(0o700);
    expect(statSync(join(own, 'id.co.vantrel-sic')).isSocket()).toBe(true);

    const second = new HostProcess(user);
    expect(await second.exited).toBe(0);
    expect(user.processes()).toEqual([first.pid]);
    expect(first.exitCode).toBeUndefined();
  } finally {
    first.stop();
    await user.disposeWhenReleased();
  }
});
