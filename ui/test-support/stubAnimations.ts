// For tests that draw views in jsdom.

/** jsdom has no Web Animations; transitions finish at once. */
export function stubAnimations(): void {
  if (typeof (Element.prototype as { animate?: unknown }).animate === 'function') return;
  Element.prototype.animate = function () {
    const animation = {
      onfinish: null as null | (() => void),
      cancel() {},
      finished: Promise.resolve(),
      currentTime: 0,
      playState: 'finished',
    };
    queueMicrotask(() => animation.onfinish?.());
    return animation as unknown as Animation;
  };
}
