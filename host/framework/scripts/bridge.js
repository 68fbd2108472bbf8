// The command bridge: page -> host as POST requests to the application scheme's IPC path
// (bodies and binary answers travel as raw bytes), host -> page through __dispatch.
(function () {
  var labels = window.__VANTREL_LABELS__ || { window: '', webview: '' };
  var IPC = '__IPC_URL__';
  // Proves the call comes from this document; frames of other origins cannot read it.
  var TOKEN = '__IPC_TOKEN__';
  var callbacks = new Map();
  var nextId = 1;

  function transformCallback(fn, once) {
    var id = nextId++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function dispatch(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try {
      entry.fn(payload);
    } catch (e) {
      console.error(e);
    }
  }

  function isBytes(v) {
    return v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  }

  function invoke(cmd, args, options) {
    var headers = { 'X-Vantrel-Token': TOKEN };
    var body;
    if (isBytes(args)) {
      body = args;
      headers['Content-Type'] = 'application/octet-stream';
      var extra = (options && options.headers) || {};
      headers['X-Vantrel-Headers'] = encodeURIComponent(JSON.stringify(extra));
    } else {
      headers['Content-Type'] = 'application/json';
      body = JSON.stringify(args === undefined ? {} : args);
    }
    return fetch(IPC + encodeURIComponent(String(cmd)), { method: 'POST', headers: headers, body: body }).then(
      function (res) {
        var type = res.headers.get('Content-Type') || '';
        if (!res.ok) {
          return res.text().then(function (t) {
            var msg = t;
            try { msg = JSON.parse(t); } catch (e) { /* plain text */ }
            throw msg;
          });
        }
        if (type.indexOf('application/octet-stream') === 0) return res.arrayBuffer();
        return res.text().then(function (t) { return t === '' ? null : JSON.parse(t); });
      },
      function (err) {
        throw String(err && err.message ? err.message : err);
      }
    );
  }

  // Delivers a command's numbered channel messages in order, whatever order they arrive in.
  function channel(onmessage) {
    var next = 0;
    var pending = new Map();
    var ended = false;
    var id = transformCallback(function (m) {
      pending.set(m.index, m);
      while (pending.has(next)) {
        var item = pending.get(next);
        pending.delete(next);
        next++;
        if (item.end) {
          ended = true;
          unregisterCallback(id);
          return;
        }
        if (onmessage) onmessage(item.message);
      }
    });
    return {
      id: id,
      ref: '__CHANNEL__:' + id,
      get ended() { return ended; },
      close: function () { unregisterCallback(id); },
      toJSON: function () { return '__CHANNEL__:' + id; },
    };
  }

  var host = {
    windowLabel: labels.window,
    webviewLabel: labels.webview,
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    channel: channel,
  };
  Object.defineProperty(host, '__dispatch', { value: dispatch, enumerable: false });
  Object.defineProperty(window, '__VANTREL_HOST__', { value: Object.freeze(host), enumerable: false, configurable: false, writable: false });
})();
