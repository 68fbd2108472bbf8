// Test driver inside the page: reports that the page is up, then runs the snippets the
// test sends (through the test build's e2e_next / e2e_report commands) and reports results.
const host = window.__VANTREL_HOST__;

// A navigation the window refuses can still stop the page's requests in flight (the engine's
// "Load failed", never a text of the host's): those are sent again.
const stopped = (e) => e === 'Load failed';
const pause = () => new Promise((r) => setTimeout(r, 100));

async function report(data) {
  for (;;) {
    try {
      return await host.invoke('e2e_report', data);
    } catch (e) {
      if (!stopped(e)) throw e;
      await pause();
    }
  }
}

async function serve() {
  for (;;) {
    let msg;
    try {
      msg = await host.invoke('e2e_next');
    } catch (e) {
      if (!stopped(e)) return;
      await pause();
      continue;
    }
    if (!msg || typeof msg.eval !== 'string') continue;
    try {
      const fn = new Function('host', `return (async () => { ${msg.eval} })();`);
      const value = await fn(host);
      await report({ id: msg.id, ok: true, value: value === undefined ? null : value });
    } catch (e) {
      await report({ id: msg.id, ok: false, error: typeof e === 'string' ? e : String(e && e.message ? e.message : e) });
    }
  }
}

if (host) {
  report({
    ready: true,
    window: host.windowLabel,
    webview: host.webviewLabel,
    inHost: window.__VANTREL_IN_HOST__ === true,
    factsAtStart: window.__factsAtStart,
    path: location.pathname,
    search: location.search,
    origin: location.origin,
  }).then(() => {
    if (host.windowLabel === 'main') serve();
  });
}
