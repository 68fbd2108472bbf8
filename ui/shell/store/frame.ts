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

/**
 * Two halves of the streamed views take turns frame by frame while both have something to draw, so that a
 * flood of updates costs each frame half the drawing and each view still draws every other frame (30 a
 * second on a 60 Hz screen). A half with nothing waiting gives its turn away, so a quiet screen draws every
 * change at the next frame.
 */
export function frameTurns(frame: FrameRequest = nextFrame): () => FrameRequest {
  const halves: [Set<() => void>, Set<() => void>] = [new Set(), new Set()];
  let turn = 0;
  let scheduled = false;
  let cancelFrame: (() => void) | undefined;
  let issued = 0;
  const schedule = () => {
    if (scheduled) return;
    scheduled = true;
    const cancel = frame(pump);
    // A scheduler that ran at once has nothing left to cancel.
    if (scheduled) cancelFrame = cancel;
  };
  const pump = () => {
    scheduled = false;
    cancelFrame = undefined;
    const half = halves[turn].size ? turn : 1 - turn;
    turn = 1 - half;
    const due = halves[half];
    halves[half] = new Set();
    tellEach([...due], (run) => run());
    if (halves[0].size || halves[1].size) schedule();
  };
  return () => {
    const half = issued++ % 2;
    return (run) => {
      const task = () => run();
      halves[half].add(task);
      schedule();
      return () => {
        halves[half].delete(task);
        if (!halves[0].size && !halves[1].size && scheduled) {
          scheduled = false;
          cancelFrame?.();
          cancelFrame = undefined;
        }
      };
    };
  };
}

/** The page's own turns: each call answers the frame request of a new view, in the next half. */
export const streamedFrame: () => FrameRequest = frameTurns();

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
