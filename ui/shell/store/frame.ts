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
