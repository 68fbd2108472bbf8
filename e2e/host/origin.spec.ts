import { test, expect } from '@playwright/test';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { HostProcess, TestUser, netWmState, waitFor } from '../support/host';

// A page of another origin tries everything it can: the bridge object, then raw calls to
// the command path with and without a preflight.
const ATTACK = `
<!doctype html><meta charset="utf-8"><title>foreign</title><script>
(async () => {
  const out = { bridge: typeof window.__VANTREL_HOST__, inHost: window.__VANTREL_IN_HOST__ === true };
  try { out.parentBridge = typeof parent.__VANTREL_HOST__; } catch (e) { out.parentBridge = 'blocked'; }
  const url = 'app://localhost/__vantrel__/ipc/' + encodeURIComponent('plugin:window|minimize');
  for (const [name, init] of [
    ['simple', { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: '{"label":"main"}' }],
    ['json', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Vantrel-Token': 'guess' }, body: '{"label":"main"}' }],
  ]) {
    try {
      const res = await fetch(url, init);
      out[name] = { status: res.status, text: await res.text() };
    } catch (e) {
      out[name] = { error: String(e) };
    }
  }
  await fetch('/report', { method: 'POST', body: JSON.stringify(out) });
})();
</script>`;

let server: Server;
let base = '';
const received: Record<string, unknown>[] = [];
const served: string[] = [];

test.beforeAll(async () => {
  server = createServer((req, res) => {
    if (req.method === 'POST' && req.url === '/report') {
      let body = '';
      req.on('data', (c) => (body += c));
      req.on('end', () => { received.push(JSON.parse(body)); res.end('ok'); });
      return;
    }
    served.push(req.url!);
    res.setHeader('Content-Type', 'text/html');
    res.end(ATTACK);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
test.afterAll(() => server.close());

// The host itself answered, with the refusal's exact text: the call reached the permission check and stopped there.
const REFUSED = { status: 400, text: JSON.stringify('Command plugin:window|minimize not allowed by ACL') };

test('a page of another origin framed inside our page cannot call a command: the host refuses it', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const [win] = await waitFor(() => host.windows().length === 1 && host.windows(), 'the main window');
    const before = received.length;
    const url = `${base}/frame.html`;
    host.send(`const f = document.createElement('iframe'); f.src = ${JSON.stringify(url)}; document.body.append(f);`);
    const report = await waitFor(() => received.length > before && received[received.length - 1], 'the framed page to report');
    expect(report).toEqual({ bridge: 'undefined', inHost: false, parentBridge: 'blocked', simple: REFUSED, json: REFUSED });
    expect(netWmState(win)).not.toContain('_NET_WM_STATE_HIDDEN');
    // A framed page is not the window's page: it stays in its frame and nothing goes to the browser.
    expect(await host.eval('return location.href')).toBe('app://localhost/');
    expect(user.opened()).toEqual([]);
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});

test('a page of another origin never becomes the window\'s page: the window stays on ours and the address goes to the browser', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const [win] = await waitFor(() => host.windows().length === 1 && host.windows(), 'the main window');
    const before = received.length;
    const url = `${base}/top.html`;
    const after = await host.eval(`
      window.__mark = 'still here';
      location.href = ${JSON.stringify(url)};
      await new Promise((r) => setTimeout(r, 2000));
      return { href: location.href, mark: window.__mark };`);
    expect(after).toEqual({ href: 'app://localhost/', mark: 'still here' });
    await waitFor(() => user.opened().includes(url), 'the address to reach the desktop\'s browser');
    expect(served).toContain('/top.html');
    // The foreign page never ran in the window.
    expect(received.length).toBe(before);
    expect(netWmState(win)).not.toContain('_NET_WM_STATE_HIDDEN');
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});

test('our own page is admitted, and unknown or refused commands get the exact texts', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const result = await host.eval(`
      const texts = {};
      for (const cmd of ['plugin:updater|download_and_install', 'plugin:fs|read_file', 'plugin:nope|x', 'no_such_command']) {
        try { await host.invoke(cmd, {}); texts[cmd] = 'resolved'; } catch (e) { texts[cmd] = e; }
      }
      texts.version = await host.invoke('get_webview_version');
      return texts;`);
    expect(result).toEqual({
      'plugin:updater|download_and_install': 'Command plugin:updater|download_and_install not allowed by ACL',
      'plugin:fs|read_file': 'Command plugin:fs|read_file not allowed by ACL',
      'plugin:nope|x': 'plugin nope not found',
      no_such_command: 'Command no_such_command not found',
      version: expect.stringMatching(/^\d+\.\d+\.\d+$/),
    });
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});
