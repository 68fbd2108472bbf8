import { derived, get, writable, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { createRetry, type Retry } from '../../shell/lifecycle';
import { DEFAULT_SETTINGS, SAVE_FIELD_ORDER, SETTINGS_SAVE_DELAY_MS, type SettingsField, type WorkspaceSettings } from './types';

export interface SettingsStoreDeps {
  /** PUT of the whole record. */
  save: (body: WorkspaceSettings) => Promise<ApiResult>;
  /**
   * The server's newest record, read before each save so that only this window's changes go over what
   * other windows saved meanwhile. Without it a save goes out on this window's copy.
   */
  latest?: () => Promise<ApiResult<Partial<WorkspaceSettings>>>;
  /** Shows a failed save's message. */
  showError: (message: string) => void;
  delayMs?: number;
  /** Waits between the tries of a failed save. */
  retryDelaysMs?: readonly number[];
  /** True while the page is unloading: there is no time to read the record first. */
  leaving?: () => boolean;
  /** Takes (once) what `keep` wrote down when the session before was refused. */
  takeKept?: () => unknown;
}

const FIELDS = new Set<string>(SAVE_FIELD_ORDER);

/**
 * The window's trading preferences. Reads give the stored value or the default; every write restarts
 * one save timer, and the save goes out only after the server's record arrived through `init`, so
 * defaults never overwrite what the server holds. A write not yet saved wins over any record that
 * `init` (or a save's fresh read) brings. One save is out at a time; a write made meanwhile goes in the
 * next. A failed save keeps its fields unsaved (`notSaved` shows it) and is tried again after growing
 * waits, and with the next write, until one succeeds.
 */
export class SettingsStore {
  readonly #stored = writable<Partial<WorkspaceSettings>>({});
  #current: Partial<WorkspaceSettings> = {};
  #savingEnabled = false;
  #timer: ReturnType<typeof setTimeout> | undefined;
  /** Fields written here and not yet saved, with the number of their latest write. */
  readonly #unsaved = new Map<SettingsField, number>();
  #writes = 0;
  #running: Promise<void> | undefined;
  /** A save was asked for while one was out: it follows at once. */
  #again = false;
  /** Counts the sessions ended: an answer that comes after its session's end changes nothing. */
  #session = 0;
  readonly #retry: Retry;
  readonly #notSaved = writable(false);
  readonly #wanted = writable(0);
  readonly #fields = new Map<SettingsField, Holder<unknown>>();
  readonly #deps: SettingsStoreDeps;

  /** Every field, a missing one taking its default. */
  readonly settings: Readable<WorkspaceSettings>;
  /** True from a failed save until a save of those fields succeeds. */
  readonly notSaved: Readable<boolean> = { subscribe: this.#notSaved.subscribe };
  /** Counts the writes made while no record is known: each one is a reason to ask for it again. */
  readonly recordWanted: Readable<number> = { subscribe: this.#wanted.subscribe };

  constructor(deps: SettingsStoreDeps) {
    this.#deps = deps;
    this.settings = derived(this.#stored, (stored) => this.#complete(stored));
    this.#retry = createRetry(() => this.#start(), deps.retryDelaysMs);
  }

  get savingEnabled(): boolean {
    return this.#savingEnabled;
  }

  /** Whether a save is waiting for its timer. */
  get savePending(): boolean {
    return this.#timer !== undefined;
  }

  get<K extends SettingsField>(field: K): WorkspaceSettings[K] {
    const value = this.#current[field];
    return (value === undefined ? DEFAULT_SETTINGS[field] : value) as WorkspaceSettings[K];
  }

  set<K extends SettingsField>(field: K, value: WorkspaceSettings[K]): void {
    this.#unsaved.set(field, ++this.#writes);
    this.#put({ ...this.#current, [field]: value });
    if (!this.#savingEnabled) this.#wanted.update((n) => n + 1);
    // The next write carries a failed save along: its own timer replaces the waiting retry.
    this.#retry.cancel();
    this.#schedule();
  }

  /** One field as a store, for views and rules that follow it. */
  field<K extends SettingsField>(field: K): Holder<WorkspaceSettings[K]> {
    let holder = this.#fields.get(field) as Holder<WorkspaceSettings[K]> | undefined;
    if (!holder) {
      const self = this;
      const store = derived(this.#stored, () => this.get(field));
      holder = {
        subscribe: store.subscribe,
        get value() {
          return self.get(field);
        },
      };
      this.#fields.set(field, holder as Holder<unknown>);
    }
    return holder;
  }

  /**
   * Takes the server's record (only the known fields it carries) and enables saving. Fields written here
   * and not yet saved keep their value; their save stays pending, or is scheduled when none is (a write made
   * before the first record). Without such writes it saves nothing.
   */
  init(record: Partial<WorkspaceSettings> | null | undefined): void {
    if (!this.#savingEnabled) this.#takeKept();
    this.#merge(record);
    this.#savingEnabled = true;
    if (this.#unsaved.size > 0 && this.#timer === undefined && this.#running === undefined && !this.#retry.waiting) this.#schedule();
  }

  /** The record a save sends: every field, in the server's order. */
  body(): WorkspaceSettings {
    const body: Record<string, unknown> = {};
    for (const field of SAVE_FIELD_ORDER) body[field] = this.get(field);
    return body as unknown as WorkspaceSettings;
  }

  /**
   * The session's token was refused: the fields not yet saved, with their values, for the same user's
   * next sign-in; undefined when every change is saved.
   */
  keep(): Partial<WorkspaceSettings> | undefined {
    if (this.#unsaved.size === 0) return undefined;
    const kept: Record<string, unknown> = {};
    for (const field of this.#unsaved.keys()) kept[field] = this.get(field);
    return kept as Partial<WorkspaceSettings>;
  }

  /** Fields kept from a refused session are this session's unsaved writes: the record does not overwrite them. */
  #takeKept(): void {
    const kept = this.#deps.takeKept?.();
    if (!kept || typeof kept !== 'object') return;
    const next: Record<string, unknown> = { ...this.#current };
    for (const [key, value] of Object.entries(kept)) {
      if (!FIELDS.has(key) || value === undefined || value === null) continue;
      this.#unsaved.set(key as SettingsField, ++this.#writes);
      next[key] = value;
    }
    this.#put(next as Partial<WorkspaceSettings>);
  }

  /**
   * Whether the page going now would lose a change: one made while a save is out waits for that save's
   * answer, which an unloading page never gets.
   */
  leaveWouldLose(): boolean {
    return this.#running !== undefined && (this.#timer !== undefined || this.#again);
  }

  /**
   * The session is over: what it did not manage to save (sign-out sends it first) is dropped with its
   * record, so the next session, perhaps another user's, never receives this one's preferences.
   */
  endSession(): void {
    this.dispose();
    this.#session++;
    this.#savingEnabled = false;
    this.#unsaved.clear();
    this.#again = false;
    this.#notSaved.set(false);
    this.#put({});
  }

  /** Drops a pending save without sending it (tests, a store thrown away). */
  dispose(): void {
    this.#clearTimer();
    this.#retry.cancel();
  }

  /**
   * Unsaved changes (on the timer, or waiting for a retry) go out now; resolves once that save (and one
   * already out) has answered, with whether every change is saved.
   */
  async flush(): Promise<boolean> {
    if (this.#savingEnabled && (this.#timer !== undefined || this.#retry.waiting)) {
      this.#clearTimer();
      this.#retry.cancel();
      this.#start();
    }
    while (this.#running) await this.#running;
    // False tells a sign-out that a change of this window is still not on the server.
    return this.#unsaved.size === 0;
  }

  #complete(stored: Partial<WorkspaceSettings>): WorkspaceSettings {
    const full: Record<string, unknown> = {};
    for (const field of SAVE_FIELD_ORDER) full[field] = stored[field] === undefined ? DEFAULT_SETTINGS[field] : stored[field];
    return full as unknown as WorkspaceSettings;
  }

  /** A server record over the store, this window's unsaved fields kept. */
  #merge(record: Partial<WorkspaceSettings> | null | undefined): void {
    const next: Partial<WorkspaceSettings> = { ...this.#current };
    if (record && typeof record === 'object') {
      for (const [key, value] of Object.entries(record)) {
        if (!FIELDS.has(key) || value === undefined || value === null) continue;
        if (this.#unsaved.has(key as SettingsField)) continue;
        (next as Record<string, unknown>)[key] = value;
      }
    }
    this.#put(next);
  }

  #put(next: Partial<WorkspaceSettings>): void {
    this.#current = next;
    this.#stored.set(next);
  }

  #clearTimer(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
  }

  #schedule(): void {
    this.#clearTimer();
    this.#timer = setTimeout(() => {
      this.#timer = undefined;
      this.#start();
    }, this.#deps.delayMs ?? SETTINGS_SAVE_DELAY_MS);
  }

  /** Starts a save, or asks the running one to be followed by another. */
  #start(): void {
    // Before the first record the writes wait for `init`, which schedules their save.
    if (!this.#savingEnabled || this.#unsaved.size === 0) return;
    if (this.#running) {
      this.#again = true;
      return;
    }
    const run = this.#saveWhileAsked().finally(() => {
      if (this.#running === run) this.#running = undefined;
    });
    this.#running = run;
  }

  async #saveWhileAsked(): Promise<void> {
    do {
      this.#again = false;
      const saved = await this.#saveOnce();
      if (!saved) return;
    } while (this.#again && this.#unsaved.size > 0);
  }

  /** One save: true when it succeeded. */
  async #saveOnce(): Promise<boolean> {
    const sent = new Map(this.#unsaved);
    const session = this.#session;
    let answer: ApiResult;
    try {
      // Fields this window did not touch take the server's newest values, so another window's change stays.
      const fresh = this.#deps.latest && !this.#deps.leaving?.() ? await this.#deps.latest() : undefined;
      if (session !== this.#session) return false;
      if (fresh && !fresh.success) answer = fresh;
      else {
        if (fresh) this.#merge(fresh.data);
        answer = await this.#deps.save(this.body());
      }
    } catch {
      answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
    }
    if (session !== this.#session) return false;
    if (answer.success) {
      for (const [field, write] of sent) {
        if (this.#unsaved.get(field) === write) this.#unsaved.delete(field);
      }
      this.#retry.reset();
      this.#notSaved.set(false);
      return true;
    }
    // The fields stay unsaved and keep their values; the save is tried again (a canceled one too: the
    // change still has to reach the server). A failure is told once until a save succeeds again.
    const firstFailure = !get(this.#notSaved);
    this.#notSaved.set(true);
    if (firstFailure && !answer.canceled) this.#deps.showError(String(answer.message ?? ''));
    // A write made during the save has its own timer, which carries the retry. A refused session is not
    // asked again on its own: the next write, or the record of the next session, carries the fields.
    const sessionGone = answer.code === 401 || answer.code === 403;
    if (this.#timer === undefined && !sessionGone) this.#retry.schedule();
    return false;
  }
}
