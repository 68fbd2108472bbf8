import { test, expect } from '@playwright/test';
import { HostProcess, TestUser, geometry, minSize, motifDecorations, netWmState, waitFor, xprop } from '../support/host';

test.describe('the main window', () => {
  let user: TestUser;
  let host: HostProcess;

  test.beforeEach(() => {
    user = new TestUser();
    host = new HostProcess(user);
  });
  test.afterEach(async () => {
    host.stop();
    await user.disposeWhenReleased();
  });

  test('at start exactly one window "main" exists: maximised, undecorated, titled "Vantrel", showing the page at "/"', async () => {
    const page = await host.ready();
    expect(page).toMatchObject({ window: 'main', webview: 'main', inHost: true, path: '/', origin: 'app://localhost' });
    const [win] = await waitFor(() => {
      const w = host.windows();
      return w.length > 0 && netWmState(w[0]).includes('_NET_WM_STATE_MAXIMIZED_VERT') && w;
    }, 'a maximised window');
    expect(host.windows()).toHaveLength(1);
    expect(xprop(win, '_NET_WM_NAME')).toContain('"Vantrel"');
    expect(netWmState(win)).toEqual(expect.arrayContaining(['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ']));
    expect(motifDecorations(win)).toBe(0);
    expect(minSize(win)).toEqual({ width: 1024, height: 720 });
    expect(await host.eval('return host.invoke("plugin:window|get_all_windows")')).toEqual(['main']);
    expect(await host.eval('return host.invoke("plugin:window|is_maximized", { label: "main" })')).toBe(true);
    expect(await host.eval('return host.invoke("plugin:window|title", { label: "main" })')).toBe('Vantrel');
  });

  test('the OS facts are there before the page\'s first script, with this machine\'s values', async () => {
    const page = await host.ready();
    expect(page.factsAtStart).toMatchObject({ platform: 'linux', os_type: 'linux', family: 'unix', eol: '\n', exe_extension: '' });
    const facts = page.factsAtStart as Record<string, string>;
    expect(facts.arch).toBe(process.arch === 'x64' ? 'x86_64' : facts.arch);
    expect(facts.version).not.toBe('');
    expect(await host.eval('return host.invoke("plugin:os|arch")')).toBe(facts.arch);
  });

  test('leaving the maximised state never gives less than 1024 x 720', async () => {
    await host.ready();
    const [win] = await waitFor(() => {
      const w = host.windows();
      return w.length > 0 && netWmState(w[0]).includes('_NET_WM_STATE_MAXIMIZED_VERT') && w;
    }, 'a maximised window');
    await host.eval('return host.invoke("plugin:window|toggle_maximize", { label: "main" })');
    await waitFor(() => !netWmState(win).includes('_NET_WM_STATE_MAXIMIZED_VERT'), 'the window to leave the maximised state');
    const g = await waitFor(() => { const g = geometry(win); return g.width > 0 && g; }, 'the geometry');
    expect(g.width).toBeGreaterThanOrEqual(1024);
    expect(g.height).toBeGreaterThanOrEqual(720);
    const inner = await host.eval<{ width: number; height: number }>('return host.invoke("plugin:window|inner_size", { label: "main" })');
    expect(inner.width).toBeGreaterThanOrEqual(1024);
    expect(inner.height).toBeGreaterThanOrEqual(720);
  });

  test('closing the last window ends the process with code 0', async () => {
    await host.ready();
    host.send('await host.invoke("plugin:window|close", { label: "main" })');
    expect(await host.exited).toBe(0);
  });

  test('a second window opens once asked and answers after it exists; closing both exits 0', async () => {
    await host.ready();
    const labels = await host.eval(`
      await host.invoke('plugin:webview|create_webview_window', { options: { label: 'auth', url: '/login', title: 'Vantrel', width: 1024, height: 720, resizable: false, decorations: false, dragDropEnabled: false } });
      return host.invoke('plugin:window|get_all_windows');`);
    expect([...(labels as string[])].sort()).toEqual(['auth', 'main']);
    await host.ready('auth');
    await expect(host.eval(`return host.invoke('plugin:webview|create_webview_window', { options: { label: 'auth', url: '/' } })`)).rejects.toThrow(/auth/);
    await host.eval('await host.invoke("plugin:window|close", { label: "auth" }); return null');
    await waitFor(async () => JSON.stringify(await host.eval('return host.invoke("plugin:window|get_all_windows")')) === '["main"]', 'the auth window to go');
    host.send('await host.invoke("plugin:window|close", { label: "main" })');
    expect(await host.exited).toBe(0);
  });
});
