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

test.beforeAll(async () => {
  server = createServer((req, res) => {
    if (req.method === 'POST' && req.url === '/report') {
      let body = '';
      req.on('data', (c) => (body += c));
      req.on('end', () => { received.push(JSON.parse(body)); res.end('ok'); });
      return;
    }
    res.setHeader('Content-Type', 'text/html');
    res.end(ATTACK);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
test.afterAll(() => server.close());

function expectRefused(attempt: unknown) {
  const a = attempt as { status?: number; text?: string; error?: string };
  // Either the engine stops the request, or the host answers with the ACL refusal.
  if (a.error === undefined) {
    expect(a.status).toBe(400);
    expect(JSON.parse(a.text!)).toBe('Command plugin:window|minimize not allowed by ACL');
  }
}

for (const where of ['top', 'frame'] as const) {
  test(`a page of another origin (${where === 'top' ? 'shown in the window' : 'framed inside our page'}) cannot call a command`, async () => {
    const user = new TestUser();
    const host = new HostProcess(user);
    try {
      await host.ready();
      const [win] = await waitFor(() => host.windows().length === 1 && host.windows(), 'the main window');
      const before = received.length;
      const url = `${base}/${where}.html`;
      if (where === 'top') host.send(`location.href = ${JSON.stringify(url)}`);
      else host.send(`const f = document.createElement('iframe'); f.src = ${JSON.stringify(url)}; document.body.append(f);`);
      const report = await waitFor(() => received.length > before && received[received.length - 1], 'the foreign page to report');
      expect(report).toMatchObject({ bridge: 'undefined', inHost: false });
      if (where === 'frame') expect(report.parentBridge).toBe('blocked');
      expectRefused(report.simple);
      expectRefused(report.json);
      expect(netWmState(win)).not.toContain('_NET_WM_STATE_HIDDEN');
    } finally {
      host.stop();
      await user.disposeWhenReleased();
    }
  });
}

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
