import { afterEach, describe, expect, it, vi } from 'vitest';
import { allWindowLabels, closeOtherWindows, hostWindows } from './hostWindows';

function installBridge(windows: unknown, label = 'auth') {
  const invoke = vi.fn(async (cmd: string, _args?: unknown) => (cmd === 'plugin:window|get_all_windows' ? windows : null));
  window.__VANTREL_IN_HOST__ = true;
  window.__VANTREL_HOST__ = { windowLabel: label, webviewLabel: label, invoke, transformCallback: () => 1, unregisterCallback: () => {} };
  return invoke;
}

afterEach(() => {
  delete window.__VANTREL_IN_HOST__;
  delete window.__VANTREL_HOST__;
});

describe('host windows', () => {
  it.each([
    [['main', 'auth'], ['main', 'auth']],
    [[{ label: 'main' }, { label: 'main-17' }], ['main', 'main-17']],
    [null, []],
  ])('reads the labels of %j', async (answer, labels) => {
    installBridge(answer);
    expect(await allWindowLabels()).toEqual(labels);
  });

  it('closes every window but this one', async () => {
    const invoke = installBridge(['main', 'auth', 'main-5'], 'auth');
    await closeOtherWindows();
    const closed = invoke.mock.calls.filter(([cmd]) => cmd === 'plugin:window|close').map(([, args]) => args);
    expect(closed).toEqual([{ label: 'main' }, { label: 'main-5' }]);
  });

  it('closes nothing when this window is alone', async () => {
    const invoke = installBridge(['auth'], 'auth');
    await closeOtherWindows();
    expect(invoke.mock.calls.some(([cmd]) => cmd === 'plugin:window|close')).toBe(false);
  });

  it('creates windows through the host with the given options and closes its own by label', async () => {
    const invoke = installBridge([], 'main');
    await hostWindows.createWindow({ label: 'auth', url: '/login', title: 'Vantrel', width: 1024, height: 720, decorations: false, resizable: false, dragDropEnabled: false });
    await hostWindows.closeCurrentWindow();
    expect(invoke.mock.calls.map(([cmd, args]) => [cmd, args])).toEqual([
      ['plugin:webview|create_webview_window', { options: expect.objectContaining({ label: 'auth', url: '/login', width: 1024 }) }],
      ['plugin:window|close', { label: 'main' }],
    ]);
  });
});
