import { derived, writable, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { DEFAULT_SETTINGS, SAVE_FIELD_ORDER, SETTINGS_SAVE_DELAY_MS, type SettingsField, type WorkspaceSettings } from './types';

export interface SettingsStoreDeps {
  /** PUT of the whole record. */
  save: (body: WorkspaceSettings) => Promise<ApiResult>;
  /** Shows a failed save's message. */
  showError: (message: string) => void;
  delayMs?: number;
}

const FIELDS = new Set<string>(SAVE_FIELD_ORDER);

/**
 * The window's trading preferences. Reads give the stored value or the default; every write restarts
 * one save timer, and the save goes out only after the server's record arrived through `init`, so
 * defaults never overwrite what the server holds. A write not yet saved wins over any record that
 * `init` brings, and is saved once saving is enabled.
 */
export class SettingsStore {
  readonly #stored = writable<Partial<WorkspaceSettings>>({});
  #current: Partial<WorkspaceSettings> = {};
  #savingEnabled = false;
  #timer: ReturnType<typeof setTimeout> | undefined;
  /** Fields written here and not yet settled by a save, with the number of their latest write. */
  readonly #unsaved = new Map<SettingsField, number>();
  #writes = 0;
  #saving = false;
  #running: Promise<void> = Promise.resolve();
  readonly #fields = new Map<SettingsField, Holder<unknown>>();
  readonly #deps: SettingsStoreDeps;

  /** Every field, a missing one taking its default. */
  readonly settings: Readable<WorkspaceSettings>;

  constructor(deps: SettingsStoreDeps) {
    this.#deps = deps;
    this.settings = derived(this.#stored, (stored) => this.#complete(stored));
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
    const next: Partial<WorkspaceSettings> = { ...this.#current };
    if (record && typeof record === 'object') {
      for (const [key, value] of Object.entries(record)) {
        if (!FIELDS.has(key) || value === undefined || value === null) continue;
        if (this.#unsaved.has(key as SettingsField)) continue;
        (next as Record<string, unknown>)[key] = value;
      }
    }
    this.#savingEnabled = true;
    this.#put(next);
    if (this.#unsaved.size > 0 && this.#timer === undefined && !this.#saving) this.#schedule();
  }

  /** The record a save sends: every field, in the server's order. */
  body(): WorkspaceSettings {
    const body: Record<string, unknown> = {};
    for (const field of SAVE_FIELD_ORDER) body[field] = this.get(field);
    return body as unknown as WorkspaceSettings;
  }

  /** Drops a pending save without sending it (tests, a store thrown away). */
  dispose(): void {
    this.#clearTimer();
  }

  /** A save still on its timer goes out now; resolves once it (and one already out) has answered. */
  async flush(): Promise<void> {
    if (this.#timer !== undefined && this.#savingEnabled) {
      this.#clearTimer();
      this.#running = this.#save();
    }
    await this.#running;
  }

  #complete(stored: Partial<WorkspaceSettings>): WorkspaceSettings {
    const full: Record<string, unknown> = {};
    for (const field of SAVE_FIELD_ORDER) full[field] = stored[field] === undefined ? DEFAULT_SETTINGS[field] : stored[field];
    return full as unknown as WorkspaceSettings;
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
      this.#running = this.#save();
    }, this.#deps.delayMs ?? SETTINGS_SAVE_DELAY_MS);
  }

  async #save(): Promise<void> {
    // Before the first record the writes wait for `init`, which schedules their save.
    if (!this.#savingEnabled) return;
    const sent = new Map(this.#unsaved);
    this.#saving = true;
    let answer: ApiResult;
    try {
      answer = await this.#deps.save(this.body());
    } catch {
      answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
    } finally {
      this.#saving = false;
    }
    // Settled either way (nothing is retried); a write made while the save was out stays unsaved.
    for (const [field, write] of sent) {
      if (this.#unsaved.get(field) === write) this.#unsaved.delete(field);
    }
    // The written values stay either way.
    if (!answer.success && !answer.canceled) this.#deps.showError(String(answer.message ?? ''));
  }
}
