/** How long a reload button rests after each press. */
export const RELOAD_PAUSE_MS = 2000;

export interface ChoiceRule<T> {
  /** The value as saved, in whatever form it was stored. */
  saved: () => unknown;
  /** Reads a stored or chosen value; anything it does not know becomes its default. */
  read: (raw: unknown) => T;
  /** Told every value taken, the first one included (a link channel: subscribes to it). */
  follow: (value: T) => void;
  /** Told a value taken that differs from the saved one (nothing saved counts as the default). */
  save: (value: T) => void;
}

/** Takes one value of a saved choice: read, followed, and saved when it differs from what is saved. */
export function takeChoice<T>(rule: ChoiceRule<T>, raw: unknown): T {
  const value = rule.read(raw);
  rule.follow(value);
  // A stored value that reads as something else (a channel "12") is saved as it reads.
  const stored = rule.saved();
  if (value !== (stored === undefined ? rule.read(undefined) : stored)) rule.save(value);
  return value;
}

/** A reload count that a view's body watches; after each press the button rests for `pauseMs`. */
export class ReloadPause {
  count = $state(1);
  paused = $state(false);
  readonly #pauseMs: number;
  #timer: ReturnType<typeof setTimeout> | undefined;

  constructor(pauseMs = RELOAD_PAUSE_MS) {
    this.#pauseMs = pauseMs;
  }

  reload = (): void => {
    if (this.paused) return;
    this.count += 1;
    this.paused = true;
    this.#timer = setTimeout(() => (this.paused = false), this.#pauseMs);
  };

  dispose(): void {
    clearTimeout(this.#timer);
  }
}

export interface WidgetWiringOptions<T> {
  /** The widget's link channel; without it the group colour is the selector's own (not followed, not saved). */
  channel?: ChoiceRule<T>;
  /** Default of a channel that is not kept. */
  initial: T;
  reloadPauseMs?: number;
}

/**
 * What a widget's header wires the same way in every kind: its link channel, taken from the saved one
 * when made and then from the group selector (bind `channel`), and its reload button with its pause.
 */
export class WidgetWiring<T> {
  #channel = $state() as T;
  readonly #rule: ChoiceRule<T> | undefined;
  readonly reload: ReloadPause;

  constructor(options: WidgetWiringOptions<T>) {
    this.#rule = options.channel;
    this.reload = new ReloadPause(options.reloadPauseMs);
    this.#channel = this.#rule ? takeChoice(this.#rule, this.#rule.saved()) : options.initial;
  }

  get channel(): T {
    return this.#channel;
  }

  set channel(next: T) {
    this.#channel = this.#rule ? takeChoice(this.#rule, next) : next;
  }

  dispose(): void {
    this.reload.dispose();
  }
}
