// The sandbox's chart page: daily candles of one symbol, drawn once the embedding page hands over the
// session's access token. It takes the token only from its parent window and only from the origins sim
// names, sends it only to its own origin, and reports failures to that parent alone.
'use strict';
(() => {
  const config = (() => {
    try {
      return JSON.parse(document.getElementById('chart-config').textContent || '{}');
    } catch {
      return {};
    }
  })();
  const parentOrigins = Array.isArray(config.parentOrigins) ? config.parentOrigins.filter((o) => typeof o === 'string') : [];
  const params = new URLSearchParams(location.search);
  const symbol = params.get('symbol') || '';
  const interval = params.get('interval') || 'D';
  const theme = params.get('theme') === 'light' ? 'light' : 'dark';
  const toolbarbg = /^[0-9a-fA-F]{6}$/.test(params.get('toolbarbg') || '') ? '#' + params.get('toolbarbg') : null;
  const apibase = params.get('apibase') || '';

  const COLORS = {
    light: { bg: '#ffffff', text: '#161616', grid: '#e1e5eb', up: '#008C27', down: '#DA0000', last: '#338AE8' },
    dark: { bg: '#112642', text: '#ffffff', grid: '#42526D', up: '#17d98c', down: '#EA5D5F', last: '#3898ff' },
  }[theme];

  document.documentElement.dataset.theme = theme;
  const toolbar = document.getElementById('toolbar');
  toolbar.style.background = toolbarbg || (theme === 'light' ? '#f1f3f6' : '#1f222b');
  document.getElementById('symbol').textContent = symbol;
  document.getElementById('interval').textContent = interval;
  const status = document.getElementById('status');
  const canvas = document.getElementById('chart');

  let parentOrigin = null;
  let token = '';
  let candles = [];
  let serial = 0;

  function setState(state, text) {
    document.body.dataset.state = state;
    status.textContent = text;
  }

  // The data base must be this page's own origin: the token is never sent anywhere else.
  function historyUrl() {
    try {
      const url = new URL(apibase.replace(/\/+$/, '') + '/history', location.href);
      if (url.origin !== location.origin) return null;
      url.search = new URLSearchParams({ symbol, resolution: interval }).toString();
      return url.href;
    } catch {
      return null;
    }
  }

  function reportError(reason) {
    setState('error', 'Chart unavailable');
    if (parentOrigin) window.parent.postMessage({ type: 'error', reason }, parentOrigin);
  }

  async function load() {
    const mine = ++serial;
    if (config.fail === true) return reportError('failing on purpose');
    const url = historyUrl();
    if (!url) return reportError('the data address is not this page\'s origin');
    setState('loading', 'Loading');
    try {
      const res = await fetch(url, { headers: { Authorization: 'Bearer ' + token }, credentials: 'omit' });
      if (mine !== serial) return;
      if (!res.ok) return reportError('history answered ' + res.status);
      const body = await res.json();
      const list = body && body.data && Array.isArray(body.data.candles) ? body.data.candles : [];
      candles = list.filter((c) => c && [c.open, c.high, c.low, c.close].every((v) => typeof v === 'number' && Number.isFinite(v)));
      document.body.dataset.candles = String(candles.length);
      const last = candles[candles.length - 1];
      setState('drawn', last ? 'Close ' + last.close.toLocaleString('en-US') : 'No data');
      draw();
    } catch {
      if (mine === serial) reportError('history request failed');
    }
  }

  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.fillStyle = COLORS.bg;
    ctx.fillRect(0, 0, width, height);
    if (!candles.length) return;

    const axis = 64;
    const pad = 12;
    const plotW = Math.max(1, width - axis - pad);
    const plotH = Math.max(1, height - 2 * pad);
    const step = 7;
    const shown = candles.slice(-Math.max(1, Math.floor(plotW / step)));
    let lo = Infinity;
    let hi = -Infinity;
    for (const c of shown) {
      lo = Math.min(lo, c.low);
      hi = Math.max(hi, c.high);
    }
    if (hi === lo) hi = lo + 1;
    const y = (v) => pad + ((hi - v) / (hi - lo)) * plotH;

    ctx.font = '11px sans-serif';
    ctx.textBaseline = 'middle';
    ctx.textAlign = 'left';
    for (let i = 0; i <= 4; i++) {
      const v = lo + ((hi - lo) * i) / 4;
      const yy = Math.round(y(v)) + 0.5;
      ctx.strokeStyle = COLORS.grid;
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(0, yy);
      ctx.lineTo(plotW + pad, yy);
      ctx.stroke();
      ctx.fillStyle = COLORS.text;
      ctx.fillText(v.toLocaleString('en-US', { maximumFractionDigits: 2 }), plotW + pad + 4, yy);
    }

    const left = plotW - shown.length * step + pad;
    shown.forEach((c, i) => {
      const x = left + i * step + step / 2;
      const color = c.close >= c.open ? COLORS.up : COLORS.down;
      ctx.strokeStyle = color;
      ctx.fillStyle = color;
      ctx.beginPath();
      ctx.moveTo(Math.round(x) + 0.5, y(c.high));
      ctx.lineTo(Math.round(x) + 0.5, y(c.low));
      ctx.stroke();
      const top = y(Math.max(c.open, c.close));
      const body = Math.max(1, y(Math.min(c.open, c.close)) - top);
      ctx.fillRect(Math.round(x - step / 2 + 1), top, step - 2, body);
    });

    const last = shown[shown.length - 1];
    ctx.setLineDash([4, 4]);
    ctx.strokeStyle = COLORS.last;
    ctx.beginPath();
    ctx.moveTo(0, y(last.close));
    ctx.lineTo(plotW + pad, y(last.close));
    ctx.stroke();
    ctx.setLineDash([]);
  }

  window.addEventListener('message', (event) => {
    if (window.parent === window || event.source !== window.parent) return;
    if (!parentOrigins.includes(event.origin)) return;
    const data = event.data;
    if (!data || typeof data !== 'object' || typeof data.token !== 'string' || !data.token) return;
    parentOrigin = event.origin;
    token = data.token;
    void load();
  });
  window.addEventListener('resize', draw);
  draw();
})();
