import { test, expect } from '@playwright/test';
import { readdirSync, readFileSync } from 'node:fs';
import { HostProcess, TestUser, waitFor } from '../support/host';
import { freePort, InspectedPage, targets } from '../support/inspector';

// The window's web process is killed from outside, as a crash would end it. The error page has no
// test driver of its own, so it is read and pressed through the engine's inspector.
test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');

/** The web processes the host started. */
function webProcesses(hostPid: number): number[] {
  const out: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0];
      if (ppid === hostPid && cmd.endsWith('/WebKitWebProcess')) out.push(Number(name));
    } catch {
      /* gone */
    }
  }
  return out;
}

function crash(host: HostProcess): void {
  const pids = webProcesses(host.pid);
  expect(pids.length).toBeGreaterThan(0);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
}

test('a crashed page comes back on its route; a second crash within the minute shows the error page, whose Reload brings it back', async () => {
  // Two web process start-ups and the inspector under a loaded display.
  test.setTimeout(120_000);
  const user = new TestUser();
  const port = await freePort();
  user.env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
  const host = new HostProcess(user);
  const pages: InspectedPage[] = [];
  try {
    await host.ready();
    host.send(`location.href = '/orders?tab=open'`);
    const onRoute = () => host.reports.filter((r) => r.ready === true && r.path === '/orders' && r.search === '?tab=open').length;
    await waitFor(() => onRoute() === 1, 'the page on its route');
    // Let the page settle so the process killed is the one that shows it.
    expect(await host.eval('return location.href')).toBe('app://localhost/orders?tab=open');

    crash(host);
    await waitFor(() => onRoute() === 2, 'the page reloaded on its route after the crash');
    expect(await host.eval('return location.href')).toBe('app://localhost/orders?tab=open');

    crash(host);
    // The window's page target is replaced with the process: attach anew until the error page answers.
    let page: InspectedPage | undefined;
    const shown = await waitFor(async () => {
      const target = (await targets(port)).find((t) => t.url === 'app://localhost/orders?tab=open');
      if (!target) return undefined;
      try {
        page?.close();
        // Briefly: the listed target may still be the one of the process just killed; the next try lists anew.
        page = await InspectedPage.attach(port, target, 3000);
        const s = await page.evaluate<{ button?: string; heading?: string }>(
          `({ button: document.getElementById('reload')?.textContent, heading: document.querySelector('h1')?.textContent })`,
        );
        return s.button ? s : undefined;
      } catch {
        return undefined;
      }
    }, 'the error page', 30_000);
    pages.push(page!);
    expect(shown).toEqual({ button: 'Reload', heading: 'The page stopped working' });
    // It stays there: no reload of its own.
    await new Promise((r) => setTimeout(r, 1500));
    expect(onRoute()).toBe(2);

    // Pressed a moment later, so that this evaluation answers before the page goes.
    await page!.evaluate(`void setTimeout(() => document.getElementById('reload').click(), 100)`);
    await waitFor(() => onRoute() === 3, 'the page back on its route after Reload');
    expect(host.windows().length).toBe(1);
    expect(host.exitCode).toBeUndefined();
  } finally {
    for (const p of pages) p.close();
    host.stop();
    await user.disposeWhenReleased();
  }
});
