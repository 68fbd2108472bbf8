// Elements marked data-host-drag-region move the window on a left press and toggle
// maximise on a double press.
(function () {
  var ATTR = 'data-host-drag-region';
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    // Only the marked element itself: controls inside a title bar stay clickable.
    if (!e.target.hasAttribute(ATTR)) return;
    var host = window.__VANTREL_HOST__;
    if (!host || e.detail > 2) return;
    e.preventDefault();
    var cmd = e.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    host.invoke(cmd, {}).catch(function () { /* nothing to show */ });
  });
})();
