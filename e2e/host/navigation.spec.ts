import { test, expect } from '@playwright/test';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { execFileSync } from 'node:child_process';
import { geometry, HostProcess, TestUser, waitFor } from '../support/host';
import { freePort } from '../support/inspector';

// Every way our page can try to leave app://localhost. The window keeps its page (the same
// document, not a reload) and web addresses go to the desktop's default program instead.
let server: Server;
let base = '';
let closed = '';  // an address where nothing listens
const served: string[] = [];

test.beforeAll(async () => {
  server = createServer((req, res) => {
    served.push(req.url!);
    if (req.url === '/redirect') {
      res.writeHead(302, { Location: '/landed' });
      res.end();
      return;
    }
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><title>outside</title><p>outside</p>');
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  closed = `http://127.0.0.1:${await freePort()}/closed`;
});
test.afterAll(() => server.close());

// [name, the attempt (`url` is the address tried), address the desktop's default program receives (null: none)]
const ATTEMPTS: [string, string, string, string | null][] = [
  ['a script sets location', 'location.href = url', '/script', '/script'],
  ['a script replaces location', 'location.replace(url)', '/replace', '/replace'],
  ['a plain link', "const a = document.createElement('a'); a.href = url; document.body.append(a); a.click(); a.remove()", '/link', '/link'],
  ['a form', "const f = document.createElement('form'); f.method = 'get'; f.action = url; document.body.append(f); f.submit(); f.remove()", '/form', '/form?'],
  ['a redirect', 'location.href = url', '/redirect', '/landed'],
  // Nothing answers there: the engine's own error page never takes the window's place.
  ['an address that cannot be reached', 'location.href = closed', '', 'closed'],
  // Without a click of the user's the engine itself blocks the new window.
  ['window.open without a click', "window.open(url, '_blank')", '/open', null],
  ['a mailto link', "const a = document.createElement('a'); a.href = 'mailto:cs@example.invalid'; document.body.append(a); a.click(); a.remove()", '', null],
  ['a data address', "location.href = 'data:text/html,<p>away'", '', null],
  ['a file address', "location.href = 'file:///etc/hostname'", '', null],
];

test('a script, link, form or redirect that tries to leave keeps the window on our page', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const expectedOpened: string[] = [];
    for (const [name, attempt, path, opens] of ATTEMPTS) {
      const after = await host.eval(`
        const url = ${JSON.stringify(base + path)};
        const closed = ${JSON.stringify(closed)};
        window.__mark = ${JSON.stringify(name)};
        ${attempt};
        await new Promise((r) => setTimeout(r, 1500));
        return { href: location.href, mark: window.__mark };`);
      expect(after, name).toEqual({ href: 'app://localhost/', mark: name });
      if (opens) {
        expectedOpened.push(opens === 'closed' ? closed : base + opens);
        await waitFor(() => user.opened().length === expectedOpened.length, `${name}: the address to reach the desktop's browser`);
      }
      expect(user.opened(), name).toEqual(expectedOpened);
    }
    // The redirect was followed by the engine; only its target went outside.
    expect(served).toContain('/redirect');
    // Our own addresses still load in the window.
    host.send(`location.href = '/elsewhere?x=1'`);
    await waitFor(() => host.reports.find((r) => r.ready === true && r.path === '/elsewhere' && r.search === '?x=1'), 'our own page at /elsewhere');
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});

test('a new window asked for by a real click (middle button, which the link script leaves alone) opens in the browser instead', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const [win] = await waitFor(() => host.windows().length === 1 && host.windows(), 'the main window');
    const url = `${base}/new-window`;
    await host.eval(`
      const a = document.createElement('a');
      a.href = ${JSON.stringify(url)};
      a.target = '_blank';
      a.textContent = 'whole page';
      a.style.cssText = 'position:fixed;inset:0;display:block;z-index:9';
      document.body.append(a);
      window.__mark = 'kept';`);
    const { width, height } = geometry(win);
    // Another test's window may cover this one for a moment: raise it and click again until it takes the click.
    await waitFor(async () => {
      execFileSync('xdotool', ['windowactivate', '--sync', win]);
      execFileSync('xdotool', ['mousemove', '--window', win, String(Math.round(width / 2)), String(Math.round(height / 2)), 'click', '2']);
      await new Promise((r) => setTimeout(r, 1000));
      return user.opened().includes(url);
    }, 'the address to reach the desktop\'s browser');
    expect(user.opened()).toEqual([url]);
    expect(await host.eval('return [location.href, window.__mark]')).toEqual(['app://localhost/', 'kept']);
    expect(host.windows()).toEqual([win]);
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});

test('a top document that is not ours once shown (about:blank) gives way to the window\'s page again', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    host.send(`location.href = '/route?k=v'`);
    const onRoute = () => host.reports.filter((r) => r.ready === true && r.path === '/route' && r.search === '?k=v').length;
    await waitFor(() => onRoute() === 1, 'the page on its route');
    host.send(`location.href = 'about:blank'`);
    await waitFor(() => onRoute() === 2, 'the page back on its route');
    expect(user.opened()).toEqual([]);
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});
