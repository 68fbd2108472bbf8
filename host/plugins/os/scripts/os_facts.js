// Operating-system facts, there before the page's own scripts run.
(function () {
  Object.defineProperty(window, '__VANTREL_OS__', {
    value: Object.freeze(__VANTREL_OS_FACTS__),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
