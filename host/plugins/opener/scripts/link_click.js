// Links that leave the page open in the system's default program instead of the web view:
// a new-context link (target "_blank") or a Ctrl/Shift click, to another origin, with a
// scheme the desktop handles.
(function () {
  var SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && el.nodeType === 1 && (el.localName === 'a' || el.localName === 'area') && el.hasAttribute('href')) {
        link = el;
        break;
      }
    }
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (err) {
      return;
    }
    if (url.origin === window.location.origin || SCHEMES.indexOf(url.protocol) < 0) return;
    var host = window.__VANTREL_HOST__;
    if (!host) return;
    e.preventDefault();
    host.invoke('plugin:opener|open_url', { url: link.href }).catch(function (err) {
      console.error(err);
    });
  });
})();
