import { readable, type Readable } from 'svelte/store';
import { persistedValue } from '../format/persisted';
import type { SettableHolder } from '../format/holder';
import { inHost } from '../host/bridge';
import { currentMonitor, listenWindowMoved, type Monitor } from '../host/operations';

export const ZOOM_MIN = 30;
export const ZOOM_MAX = 165;
export const ZOOM_STEP = 5;
/** Page height (CSS pixels at 100 %) the layout is designed for. */
export const DESIGN_HEIGHT = 960;
/** Room the desktop's own bars take from a monitor. */
export const MONITOR_RESERVED_HEIGHT = 48;
/** Quiet time after the last window move before the monitor is asked again. */
export const MOVE_SETTLE_MS = 1000;

export const FIT_TO_SCREEN_KEY = 'fit-to-screen';
export const ZOOM_KEY = 'zoom-val';

export const clampZoom = (zoom: number): number => (zoom > ZOOM_MAX ? ZOOM_MAX : zoom <= ZOOM_MIN ? ZOOM_MIN : zoom);

export const DEFAULT_ZOOM = 100;

/** The stored "zoom-val": a number outside the manual range is brought into it; anything else reads as 100. */
export function validateZoom(stored: string | undefined): number {
  if (stored === undefined) return DEFAULT_ZOOM;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return DEFAULT_ZOOM;
  }
  return typeof value === 'number' && Number.isFinite(value) ? clampZoom(value) : DEFAULT_ZOOM;
}

/** A manual step: a zoom left between steps by auto-fit snaps to the nearest step first (halves up). */
export function steppedZoom(zoom: number, delta: number): number {
  const start = zoom % ZOOM_STEP === 0 ? zoom : Math.floor(zoom / ZOOM_STEP + 0.5) * ZOOM_STEP;
  return clampZoom(start + delta);
}

/**
 * The zoom that fits the design height into the monitor's usable height; it only ever shrinks, so a monitor
 * tall enough leaves the zoom as it is. Kept within the manual range.
 */
export function fittedZoom(monitor: Pick<Monitor, 'scaleFactor' | 'size'>, current: number): number {
  const available = monitor.size.height / monitor.scaleFactor - MONITOR_RESERVED_HEIGHT;
  if (!(available < DESIGN_HEIGHT)) return current;
  return clampZoom((available / DESIGN_HEIGHT) * 100);
}

export interface ScalingHost {
  inHost(): boolean;
  currentMonitor(): Promise<Monitor | null>;
  listenWindowMoved(handler: () => void): Promise<() => void>;
}

const realHost: ScalingHost = { inHost, currentMonitor, listenWindowMoved };

export interface DisplayScaling {
  readonly max: number;
  readonly min: number;
  /** "fit-to-screen": follow the monitor's height. */
  readonly auto: SettableHolder<boolean>;
  /** "zoom-val" in percent. While it has readers (a view using display scaling is mounted), auto-fit runs. */
  readonly zoom: Readable<number> & { readonly value: number };
  setZoom(delta: number): void;
  fitZoomToMonitor(monitor: Monitor | null | undefined): void;
}

export function createDisplayScaling(host: ScalingHost = realHost, storage?: Storage): DisplayScaling {
  const auto = persistedValue<boolean>(FIT_TO_SCREEN_KEY, true, storage);
  const storedZoom = persistedValue<number>(ZOOM_KEY, validateZoom, storage);

  const fitZoomToMonitor = (monitor: Monitor | null | undefined) => {
    try {
      if (!monitor) return;
      const next = fittedZoom(monitor, storedZoom.value);
      if (next !== storedZoom.value) storedZoom.set(next);
    } catch (err) {
      console.error('error', err);
    }
  };

  // One follower per window: it runs while auto-fit is on, in the host, with at least one reader of `zoom`.
  let readers = 0;
  let following = false;
  let generation = 0;
  let stopListening: (() => void) | undefined;
  let settleTimer: ReturnType<typeof setTimeout> | undefined;
  let lastMonitorName: string | null | undefined;

  const fitCurrent = (gen: number, onlyWhenChanged: boolean) =>
    host
      .currentMonitor()
      .then((monitor) => {
        if (gen !== generation || !monitor) return;
        if (onlyWhenChanged && monitor.name === lastMonitorName) return;
        lastMonitorName = monitor.name;
        fitZoomToMonitor(monitor);
      })
      .catch((err) => console.error('error', err));

  const startFollowing = () => {
    following = true;
    const gen = ++generation;
    lastMonitorName = undefined;
    void fitCurrent(gen, false);
    host
      .listenWindowMoved(() => {
        clearTimeout(settleTimer);
        settleTimer = setTimeout(() => void fitCurrent(gen, true), MOVE_SETTLE_MS);
      })
      .then((stop) => {
        if (gen === generation) stopListening = stop;
        else stop();
      })
      .catch((err) => console.error('error', err));
  };

  const stopFollowing = () => {
    following = false;
    generation += 1;
    clearTimeout(settleTimer);
    settleTimer = undefined;
    stopListening?.();
    stopListening = undefined;
  };

  const reconcile = () => {
    const wanted = readers > 0 && auto.value && host.inHost();
    if (wanted && !following) startFollowing();
    else if (!wanted && following) stopFollowing();
  };
  auto.subscribe(() => reconcile());

  const zoomStore = readable(storedZoom.value, (set) => {
    const stop = storedZoom.subscribe(set);
    readers += 1;
    reconcile();
    return () => {
      stop();
      readers -= 1;
      reconcile();
    };
  });

  return {
    max: ZOOM_MAX,
    min: ZOOM_MIN,
    auto,
    zoom: {
      subscribe: zoomStore.subscribe,
      get value() {
        return storedZoom.value;
      },
    },
    setZoom(delta: number) {
      auto.set(false);
      storedZoom.set(steppedZoom(storedZoom.value, delta));
    },
    fitZoomToMonitor,
  };
}

let shared: DisplayScaling | undefined;

/** The window's display scaling (one per window, made when first asked for). */
export function useDisplayScaling(): DisplayScaling {
  return (shared ??= createDisplayScaling());
}

/** Fits the window's zoom to a monitor record of the host. */
export function fitZoomToMonitor(monitor: Monitor | null | undefined): void {
  useDisplayScaling().fitZoomToMonitor(monitor);
}
