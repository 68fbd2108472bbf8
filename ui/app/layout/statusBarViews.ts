import { lazyView, type LazyView } from '../../shell/lazy/lazyView';

/**
 * The status bar's market views, between the connection lights and the notification strip, each loaded
 * with the bar:
 * - `IndexButton`: no properties; the composite index's button that opens its dialog;
 * - `TopValueTicker`: no properties; the running ticker of the day's top values.
 */
export interface StatusBarViews {
  IndexButton?: LazyView;
  TopValueTicker?: LazyView;
}

export const statusBarViews: StatusBarViews = {
  IndexButton: lazyView(() => import('../../market/ihsg/IhsgButton.svelte')),
  TopValueTicker: lazyView(() => import('../../market/ticker/TopValueTicker.svelte')),
};
