// Tells the UI it runs inside the desktop host, and which window and web view it is in.
(function () {
  var labels = __LABELS_JSON__;
  Object.defineProperty(window, '__VANTREL_IN_HOST__', { value: true, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, '__VANTREL_LABELS__', { value: Object.freeze(labels), enumerable: false, configurable: false, writable: false });
})();
