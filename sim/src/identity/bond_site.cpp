// The sandbox's stand-in for the broker's bond site: a plain page that takes its one-time token from its
// own address, trades it once for the signed-in user's name and shows it. The token leaves the page's
// address as soon as it is read.
#include "identity/bond_site.hpp"

namespace sim::identity {

const char* bondSiteHtml() {
  return R"vtbond(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Bond Page</title>
<style>
  html, body { margin: 0; height: 100%; font: 14px sans-serif; }
  body { padding: 2rem; box-sizing: border-box; background: #ffffff; color: #1f2937; }
  html[data-theme=dark] body { background: #1d232a; color: #e5e7eb; }
  h1 { margin: 0 0 1rem; font-size: 1.5rem; }
</style>
</head>
<body data-state="waiting">
<h1>Obligasi</h1>
<p id="status">Signing in...</p>
<script src="/bond-site/bond.js"></script>
</body>
</html>
)vtbond";
}

const char* bondSiteScript() {
  return R"vtbond('use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const token = params.get('exchange') || '';
  document.documentElement.dataset.theme = params.get('theme') === 'dark' ? 'dark' : 'light';
  // The token is good once; keep it out of the history and of any reload.
  params.delete('exchange');
  const rest = params.toString();
  history.replaceState(null, '', location.pathname + (rest ? '?' + rest : ''));
  const status = document.getElementById('status');
  const show = (state, text) => {
    document.body.dataset.state = state;
    status.textContent = text;
  };
  if (!token) {
    show('refused', 'This link is no longer valid. Please open the bonds page again.');
    return;
  }
  fetch('/bond-site/session', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ token }),
    credentials: 'omit',
  })
    .then(async (res) => {
      const body = await res.json().catch(() => null);
      const data = body && body.data;
      if (!res.ok || !data || typeof data.name !== 'string') {
        show('refused', 'This link is no longer valid. Please open the bonds page again.');
        return;
      }
      show('signed-in', 'Sandbox bond site, signed in as ' + data.name + ' (' + String(data.accountNumber || '') + ').');
    })
    .catch(() => show('failed', 'The bond site cannot be reached.'));
})();
)vtbond";
}

}  // namespace sim::identity
