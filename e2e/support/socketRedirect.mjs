/**
 * The init script that points a page's stream sockets at a test's own sim: the browser build opens them at the
 * fixed sandbox address, and a routed socket cannot change its server's address. The page's workers (the market
 * streams live in one) start behind the same redirect: each is started from a small script that puts it in
 * place and then loads the worker's own. With `count`, every frame taken in is counted in `__framesIn` (the
 * page's and each worker's own), so a bench can tell a flooded page from an idle one.
 */
export function socketRedirectScript(base, { count = false } = {}) {
  return `(() => {
    ${String(redirect)}
    redirect(self, ${JSON.stringify(base)}, ${count});
    const NativeWorker = self.Worker;
    if (typeof NativeWorker !== 'function') return;
    const prelude = String(redirect) + ' redirect(self, ' + JSON.stringify(${JSON.stringify(base)}) + ', ${count});';
    function RedirectedWorker(url, options) {
      const target = JSON.stringify(new URL(String(url), location.href).href);
      const load = options && options.type === 'module' ? 'import(' + target + ');' : 'importScripts(' + target + ');';
      return new NativeWorker(URL.createObjectURL(new Blob([prelude + load], { type: 'text/javascript' })), options);
    }
    RedirectedWorker.prototype = NativeWorker.prototype;
    self.Worker = RedirectedWorker;
  })();`;
}

/** Runs in the page and in each worker: replaces the scope's WebSocket by one that opens at `base`. */
function redirect(scope, base, count) {
  const Native = scope.WebSocket;
  if (count) scope.__framesIn = 0;
  function Redirected(url, protocols) {
    const socket = new Native(String(url).replace(/^ws:\/\/127\.0\.0\.1:4000\//, base), protocols);
    if (count) socket.addEventListener('message', () => { scope.__framesIn += 1; });
    return socket;
  }
  Object.assign(Redirected, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 });
  Redirected.prototype = Native.prototype;
  scope.WebSocket = Redirected;
}
