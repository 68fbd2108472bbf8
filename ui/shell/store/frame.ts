import { tellEach } from './settable';

/** Asks for `run` to be called once, before the next paint; the answer cancels the request. */
export type FrameRequest = (run: () => void) => () => void;

/** The browser's next animation frame; without one (no window), a short timer. */
export const nextFrame: FrameRequest = (run) => {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(() => run());
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(run, 16);
  return () => clearTimeout(id);
};

/** The views take turns in at least this many groups, and at most this many while frames run late. */
const TURN_GROUPS_MIN = 2;
const TURN_GROUPS_MAX = 4;
/** A frame whose interval from the one before it is longer than this has missed the screen's beat. */
const LATE_FRAME_MS = 25;
/**
 * This many frames in a row on time (two seconds) give one group back: given back sooner, the drawing that made the
 * frames late came back with it.
 */
export const ON_TIME_FRAMES_TO_MERGE = 120;

/**
 * The streamed views take turns frame by frame while several have something to draw, in two groups: a flood
 * of updates costs each frame half the drawing and each view still draws every other frame (30 a second on a
 * 60 Hz screen). When frames run late all the same (the drawing costs more than a frame), the views spread
 * over more groups, up to four, and come back to two once frames keep time again: a view then draws less
 * often but the screen keeps its beat for the trader's own moves. A group with nothing waiting gives its turn
 * away, so a quiet screen draws every change at the next frame; under a flood a view waits at most the group
 * count of frames (a little longer once, while the count changes). Without a clock the groups stay two.
 */
export function frameTurns(frame: FrameRequest = nextFrame, clock?: () => number): () => FrameRequest {
  // Each waiting task with the number of the view it draws; a view's group is its number modulo the groups.
  const waiting = new Map<() => void, number>();
  let groups = TURN_GROUPS_MIN;
  let turn = 0;
  let onTime = 0;
  let scheduled = false;
  let cancelFrame: (() => void) | undefined;
  let issued = 0;
  // When the last frame drew while more was waiting; a frame asked for after a rest measures nothing.
  let lastPump: number | undefined;
  const schedule = () => {
    if (scheduled) return;
    scheduled = true;
    const cancel = frame(pump);
    // A scheduler that ran at once has nothing left to cancel.
    if (scheduled) cancelFrame = cancel;
  };
  const adapt = () => {
    if (!clock) return;
    const now = clock();
    if (lastPump !== undefined) {
      if (now - lastPump > LATE_FRAME_MS) {
        groups = Math.min(TURN_GROUPS_MAX, groups + 1);
        onTime = 0;
      } else if (++onTime >= ON_TIME_FRAMES_TO_MERGE && groups > TURN_GROUPS_MIN) {
        groups -= 1;
        onTime = 0;
      }
    }
    lastPump = now;
  };
  const pump = () => {
    scheduled = false;
    cancelFrame = undefined;
    if (!waiting.size) return;
    adapt();
    const has = new Set<number>();
    for (const view of waiting.values()) has.add(view % groups);
    let group = turn % groups;
    while (!has.has(group)) group = (group + 1) % groups;
    turn = group + 1;
    const due: Array<() => void> = [];
    for (const [task, view] of waiting) {
      if (view % groups === group) {
        due.push(task);
        waiting.delete(task);
      }
    }
    tellEach(due, (run) => run());
    if (waiting.size) schedule();
    else lastPump = undefined;
  };
  return () => {
    const view = issued++;
    return (run) => {
      const task = () => run();
      waiting.set(task, view);
      schedule();
      return () => {
        waiting.delete(task);
        if (!waiting.size && scheduled) {
          scheduled = false;
          cancelFrame?.();
          cancelFrame = undefined;
          lastPump = undefined;
        }
      };
    };
  };
}

/** The page's own turns: each call answers the frame request of a new view, numbered in turn. */
export const streamedFrame: () => FrameRequest = frameTurns(
  nextFrame,
  typeof performance === 'object' ? () => performance.now() : undefined,
);

export interface FrameCoalescer {
  /** `run` is called at the next frame, once however many times this is called before it. */
  request(): void;
  /** Drops a request not yet run. */
  cancel(): void;
  /** Runs a pending request now. */
  flush(): void;
}

/**
 * One call per animation frame for work asked for many times between two paints (a view redrawing a store
 * entry that a stream changes hundreds of times a second): only the last state is ever painted.
 */
export function frameCoalescer(run: () => void, request: FrameRequest = nextFrame): FrameCoalescer {
  let pending: (() => void) | undefined;
  const fire = () => {
    pending = undefined;
    run();
  };
  return {
    request() {
      if (pending) return;
      let ran = false;
      const cancel = request(() => {
        ran = true;
        fire();
      });
      // A scheduler that runs at once (tests, no window) leaves nothing pending.
      if (!ran) pending = cancel;
    },
    cancel() {
      pending?.();
      pending = undefined;
    },
    flush() {
      if (!pending) return;
      pending();
      fire();
    },
  };
}
