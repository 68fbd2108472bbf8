import { derived, writable, type Readable } from 'svelte/store';
import type { SettableHolder } from '../../shell/format/holder';
import { persistedValue } from '../../shell/format/persisted';
import { shortcutService, type ShortcutService } from './ShortcutService';
import { BUILT_IN_SHORTCUT_SETS, LAST_USED_SHORTCUT_KEY, type ShortcutBody, type ShortcutItem, type ShortcutSet } from './types';

export interface ShortcutsView {
  loading: Readable<boolean>;
  /** The built-in sets followed by the user's. */
  data: Readable<ShortcutSet[]>;
  /** Why the user's sets did not load. */
  message: Readable<string>;
  /**
   * Each resolves to the server's failure message, or to nothing on success. The request takes the signal;
   * when its answer is lost (aborted at the bound) the sets are read again, as the server may have applied it.
   */
  create(body: ShortcutBody, signal?: AbortSignal): Promise<string | undefined>;
  update(id: string, body: ShortcutBody, signal?: AbortSignal): Promise<string | undefined>;
  delete(id: string, signal?: AbortSignal): Promise<string | undefined>;
}

const isItem = (i: unknown): i is ShortcutItem =>
  !!i && typeof i === 'object' && typeof (i as ShortcutItem).type === 'string' && Number.isFinite(Number((i as ShortcutItem).value));

/** A server set as the views use it: never a built-in one, items that read. */
function readSet(s: unknown): ShortcutSet | undefined {
  if (!s || typeof s !== 'object') return undefined;
  const r = s as Partial<ShortcutSet>;
  if (r.id === undefined || r.id === null || String(r.id) === '') return undefined;
  return {
    id: String(r.id),
    name: typeof r.name === 'string' ? r.name : '',
    isDefault: false,
    items: Array.isArray(r.items) ? r.items.filter(isItem).map((i) => ({ type: i.type, value: Number(i.value) })) : [],
  };
}

/**
 * The window's shortcut sets: the first view that needs them starts one load, views that come while it runs
 * share it, and after a success it is never loaded again; a failure leaves the built-in sets and a later
 * view tries again.
 */
export function createShortcuts(service: ShortcutService = shortcutService) {
  const own = writable<ShortcutSet[]>([]);
  const loading = writable(false);
  const message = writable('');
  let loaded = false;
  let pending: Promise<void> | undefined;

  function load(): Promise<void> {
    if (loaded) return Promise.resolve();
    pending ??= (async () => {
      loading.set(true);
      let answer;
      try {
        answer = await service.getShortcuts();
      } catch {
        answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
      }
      if (answer.success && Array.isArray(answer.data)) {
        loaded = true;
        own.set(answer.data.map(readSet).filter((s): s is ShortcutSet => !!s));
        message.set('');
      } else {
        message.set(String(answer.message || 'REQUEST_FAILED'));
      }
      loading.set(false);
      pending = undefined;
    })();
    return pending;
  }

  const data = derived(own, (sets) => [...BUILT_IN_SHORTCUT_SETS, ...sets]);

  async function mutate(run: () => Promise<{ success: boolean; message?: unknown; data?: unknown; lost?: boolean }>, apply: (data: unknown) => void) {
    let answer;
    try {
      answer = await run();
    } catch {
      answer = { success: false, message: 'REQUEST_FAILED' };
    }
    if (!answer.success) {
      if (answer.lost) {
        loaded = false;
        void load();
      }
      return String(answer.message || 'REQUEST_FAILED');
    }
    apply(answer.data);
    return undefined;
  }

  const view: ShortcutsView = {
    loading: { subscribe: loading.subscribe },
    data,
    message: { subscribe: message.subscribe },
    create: (body, signal) =>
      mutate(
        () => service.create(body, signal),
        (d) => {
          const set = readSet(d);
          if (set) own.update((l) => [...l, set]);
        },
      ),
    update: (id, body, signal) =>
      mutate(
        () => service.update(id, body, signal),
        (d) => {
          const set = readSet(d) ?? { id, name: body.name, isDefault: false, items: body.items };
          own.update((l) => (l.some((s) => s.id === set.id) ? l.map((s) => (s.id === set.id ? set : s)) : [...l, set]));
        },
      ),
    delete: (id, signal) =>
      mutate(
        () => service.delete(id, signal),
        () => own.update((l) => l.filter((s) => s.id !== id)),
      ),
  };

  return {
    /** The view; starts the load when the sets are not loaded yet. */
    use(): ShortcutsView {
      void load();
      return view;
    },
  };
}

const windowShortcuts = createShortcuts();

/** The window's shortcut sets (shared by every view). */
export const useShortcuts = (): ShortcutsView => windowShortcuts.use();

let lastUsed: SettableHolder<string> | undefined;
/** The id of the set in use, kept in local storage and shared by every bar of the window. */
export function lastUsedShortcut(): SettableHolder<string> {
  lastUsed ??= persistedValue<string>(LAST_USED_SHORTCUT_KEY, '');
  return lastUsed;
}
