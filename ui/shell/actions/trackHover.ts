import { listening } from './listening';

export interface TrackHoverOptions {
  callback: (hovered: boolean) => void;
}

export const trackHover = listening<TrackHoverOptions>(
  (node, opts) => [
    [node, 'mouseenter', () => opts().callback(true)],
    [node, 'mouseleave', () => opts().callback(false)],
  ],
  (opts) => opts.callback(false),
);
