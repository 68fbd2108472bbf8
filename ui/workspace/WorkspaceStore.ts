import { derived, type Readable } from 'svelte/store';
import { REQUEST_FAILED, type ApiResult } from '../session/api/apiRequest';
import type { Holder, SettableHolder } from '../shell/format/holder';
import { readonlyHolder, settable } from '../shell/store';
import { centerOnWindow } from './geometry';
import { stackingOnFront, stackingOnSelect, WIDGET_BASE_Z } from './stacking';
import type { WidgetData, WidgetInstance, WidgetSize, Workspace, WorkspaceMeta } from './types';
import type { WorkspaceService } from './workspaceService';

export const SAVE_DELAY_MS = 3000;
export const LAST_USED_KEY = 'last-used-workspace';

export interface WorkspaceStoreDeps {
  service: WorkspaceService;
  /** The id selected last, kept across runs. */
  lastUsed: SettableHolder<string>;
  newId?: () => string;
  /** The window's inner size, where new widgets are centred. */
  viewport?: () => { width: number; height: number };
  saveDelayMs?: number;
  /** Takes (once) what `keep` wrote down when the session before was refused. */
  takeKept?: () => unknown;
}

const messageOf = (answer: ApiResult): string => (typeof answer.message === 'string' && answer.message ? answer.message : REQUEST_FAILED);

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const finite = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** A widget as read from the server: what is there is kept; positions are never negative, sizes numbers. */
function readWidget(value: unknown): WidgetInstance | undefined {
  if (!isObject(value) || (typeof value.id !== 'string' && typeof value.id !== 'number')) return undefined;
  return {
    ...value,
    id: String(value.id),
    name: typeof value.name === 'string' ? value.name : '',
    x: Math.max(0, finite(value.x, 0)),
    y: Math.max(0, finite(value.y, 0)),
    w: finite(value.w, 0),
    h: finite(value.h, 0),
    z: finite(value.z, 1),
    data: isObject(value.data) ? (value.data as WidgetData) : undefined,
  } as WidgetInstance;
}

/** A workspace as read from the server; anything without an id is no record. */
function readWorkspace(value: unknown): Workspace | undefined {
  if (!isObject(value) || (typeof value.id !== 'string' && typeof value.id !== 'number') || value.id === '') return undefined;
  const widgets = Array.isArray(value.widgets) ? value.widgets.map(readWidget).filter((w): w is WidgetInstance => !!w) : [];
  return {
    ...value,
    id: String(value.id),
    name: typeof value.name === 'string' ? value.name : '',
    widgets,
    description: text(value.description),
    viewFlag: text(value.viewFlag),
    image: text(value.image),
    updatedAt: text(value.updatedAt),
    isTemplate: value.isTemplate === true,
    isNew: false,
    unsaved: false,
  } as Workspace;
}

const firstToSelect = (list: readonly Workspace[]): Workspace | undefined => list.find((w) => !w.isTemplate) ?? list[0];

/** A workspace whose save timer ran out (or was cut short), in the order they came due. */
export interface DueSave {
  id: string;
  seq: number;
}

/** Whether the automatic save takes care of a workspace: new ones and templates wait for the Save button. */
export const savesItself = (record: Workspace | undefined): record is Workspace => !!record && !record.isNew && !record.isTemplate;

/**
 * The window's workspaces and templates, the selected one, its stacking counter and the save timer.
 * Every widget change counts a revision of its workspace, so a save clears `unsaved` only when nothing
 * changed after its body was built; otherwise the newer widgets are kept (and an ordinary workspace is
 * saved again at once). One save per workspace runs at a time: a second call joins the running one.
 * The timer belongs to the workspace it was started for: leaving that workspace, or `flush`, makes it due
 * at once, so no edit waits on a timer that nobody will let run.
 */
export class WorkspaceStore {
  readonly #deps: WorkspaceStoreDeps;
  readonly #loading = settable(false);
  readonly #data = settable<Workspace[]>([]);
  readonly #selectedId = settable<string | null>(null);
  readonly #counter = settable<number>(WIDGET_BASE_Z);
  readonly #lastFront = settable<string | null>(null);
  readonly #savingIds = settable<ReadonlySet<string>>(new Set());
  readonly #revisions = new Map<string, number>();
  readonly #inflight = new Map<string, Promise<string | undefined>>();
  /** Per save out: what aborts its requests, and how to stop following the signals that may. */
  readonly #abortOnJoin = new Map<Promise<string | undefined>, { controller: AbortController; stop: () => void }>();
  /** The revision whose widgets the save now out carries, per workspace. */
  readonly #sentRevisions = new Map<string, number>();
  #timer: ReturnType<typeof setTimeout> | undefined;
  #timerFor: string | null = null;
  readonly #due = settable<DueSave | null>(null);
  readonly #changedElsewhere = settable<DueSave | null>(null);
  /** New workspaces deleted while their first save was out: the server's record goes once it is known. */
  readonly #deletedWhileCreating = new Set<string>();

  readonly loading: Holder<boolean> = readonlyHolder(this.#loading);
  readonly data: Holder<Workspace[]> = readonlyHolder(this.#data);
  readonly lastWidgetIdx: Holder<number> = readonlyHolder(this.#counter);
  readonly lastFrontWidget: Holder<string | null> = readonlyHolder(this.#lastFront);
  readonly lastUsed: SettableHolder<string>;
  /** Writing it selects. */
  readonly selectedValue: SettableHolder<string | null>;
  readonly selected: Holder<Workspace | undefined>;
  /** Whether the selected workspace's save is out. */
  readonly saving: Readable<boolean>;
  /** The latest workspace whose change came due for saving (each time a new `seq`). */
  readonly due: Holder<DueSave | null> = readonlyHolder(this.#due);
  /**
   * The latest workspace whose save found that another window had saved it since this window read it
   * (each time a new `seq`). The last save wins whole; this is how the user gets to know.
   */
  readonly changedElsewhere: Holder<DueSave | null> = readonlyHolder(this.#changedElsewhere);

  constructor(deps: WorkspaceStoreDeps) {
    this.#deps = deps;
    this.lastUsed = deps.lastUsed;
    const self = this;
    const selectedId = this.#selectedId;
    this.selectedValue = {
      subscribe: selectedId.subscribe,
      set: (id) => this.select(id),
      update: (fn) => this.select(fn(selectedId.value)),
      get value() {
        return selectedId.value;
      },
      set value(id: string | null) {
        self.select(id);
      },
    };
    const selected = derived([this.#data, this.#selectedId], ([list, id]) => (id === null ? undefined : list.find((w) => w.id === id)));
    this.selected = {
      subscribe: selected.subscribe,
      get value() {
        return self.#find(self.#selectedId.value);
      },
    };
    this.saving = derived([this.#savingIds, this.#selectedId], ([ids, id]) => id !== null && ids.has(id));
  }

  /** Selects a workspace (nothing for an empty id) and sets the counter from its widgets. */
  select(id: string | null | undefined): void {
    if (this.#timerFor !== (id || null)) this.#comeDue();
    this.#selectedId.set(id ? id : null);
    if (!id) return;
    const record = this.#find(id);
    const { widgets, counter } = stackingOnSelect(record?.widgets ?? []);
    if (record && widgets !== record.widgets) this.#replace(id, { ...record, widgets });
    this.#counter.set(counter);
  }

  /** Loads the list and selects the last used workspace, else the first that is no template, else the first. */
  async refresh(): Promise<string | undefined> {
    this.#loading.set(true);
    let answer: ApiResult<Workspace[]>;
    try {
      answer = await this.#deps.service.getWorkspaces();
    } finally {
      this.#loading.set(false);
    }
    if (!answer.success) return messageOf(answer);
    if (!Array.isArray(answer.data)) return REQUEST_FAILED;
    const list = answer.data.map(readWorkspace).filter((w): w is Workspace => !!w);
    this.#data.set(list);
    this.#takeKept();
    if (list.length === 0) {
      this.select(null);
      return undefined;
    }
    const last = this.lastUsed.value;
    this.select((list.find((w) => w.id === last) ?? firstToSelect(list))!.id);
    return undefined;
  }

  /** Appends a new local workspace; it is not selected. */
  createNew(name = 'Untitled'): Workspace {
    const record: Workspace = { id: this.#newId(), name, widgets: [], isNew: true, unsaved: true };
    this.#data.update((list) => [...list, record]);
    return record;
  }

  /** (Re)starts the timer that marks the selected workspace unsaved when it fires (or when it is left). */
  setSaveTimer(): void {
    const id = this.#selectedId.value;
    if (this.#timerFor !== id) this.#comeDue();
    this.#clearTimer();
    if (!id) return;
    this.#timerFor = id;
    this.#timer = setTimeout(() => this.#comeDue(), this.#deps.saveDelayMs ?? SAVE_DELAY_MS);
  }

  /**
   * The window goes away: a change still on its timer comes due now, and every workspace that saves itself
   * and is unsaved is saved (joining saves already out). Resolves when all of them have answered: true
   * when none of them is left unsaved (a failed save keeps its mark).
   */
  async flush(): Promise<boolean> {
    this.#comeDue();
    const ids = this.#data.value.filter((w) => w.unsaved && savesItself(w)).map((w) => w.id);
    await Promise.all([...ids.map((id) => this.save(id)), ...this.#inflight.values()]);
    return !this.#data.value.some((w) => w.unsaved && savesItself(w));
  }

  /**
   * Whether the page going now would lose edits: a new workspace or a template with changes (they wait
   * for "Save"), edits made after the body of a save already out, or unsaved workspaces whose bodies
   * together exceed what may outlive the page (`budgetBytes`).
   */
  leaveWouldLose(budgetBytes: number): boolean {
    let bytes = 0;
    for (const record of this.#data.value) {
      const waiting = record.unsaved || (this.#timerFor === record.id && this.#timer !== undefined);
      const sent = this.#sentRevisions.get(record.id);
      if (sent !== undefined && sent !== this.#revision(record.id)) return true;
      if (!waiting) continue;
      if (record.isNew) {
        // An untouched blank workspace loses nothing.
        if (record.widgets.length > 0 || this.#revision(record.id) > 0) return true;
        continue;
      }
      if (record.isTemplate) return true;
      bytes += new TextEncoder().encode(JSON.stringify({ id: record.id, name: record.name, widgets: record.widgets })).length;
    }
    return bytes > budgetBytes;
  }

  addSelectedWidget(name: string, data: WidgetData | undefined, size: WidgetSize): void {
    const record = this.selected.value;
    if (!record) return;
    const { x, y } = centerOnWindow(size.w, size.h, this.#viewport());
    const widget: WidgetInstance = { id: this.#newId(), x, y, name, data, isNew: true, z: WIDGET_BASE_Z, w: size.w, h: size.h };
    this.#changeWidgets(record.id, [...record.widgets, widget]);
    this.bringToFront(widget.id);
    this.setSaveTimer();
  }

  bringToFront(widgetId: string): void {
    const record = this.selected.value;
    if (!record) return;
    const next = stackingOnFront(record.widgets, widgetId, this.#counter.value);
    if (!next) return;
    this.#lastFront.set(widgetId);
    this.#replace(record.id, { ...record, widgets: next.widgets });
    this.#counter.set(next.counter);
  }

  /** Changes one widget of the selected workspace; starts no timer (the caller decides). */
  updateWidget(widgetId: string, change: (widget: WidgetInstance) => WidgetInstance): boolean {
    const record = this.selected.value;
    const index = record?.widgets.findIndex((w) => w.id === widgetId) ?? -1;
    if (!record || index < 0) return false;
    const widgets = record.widgets.slice();
    widgets[index] = change(widgets[index]!);
    this.#changeWidgets(record.id, widgets);
    return true;
  }

  /**
   * Changes the settings of a widget of any workspace; saved as every change is: on the timer for the
   * selected workspace, at once (when it saves itself) for one already left, such as a widget's last
   * write as it goes with its workspace.
   */
  changeWidgetData(workspaceId: string, widgetId: string, change: (old: WidgetData | undefined) => WidgetData): boolean {
    if (workspaceId === this.#selectedId.value) {
      if (!this.updateWidget(widgetId, (w) => ({ ...w, data: change(w.data) }))) return false;
      this.setSaveTimer();
      return true;
    }
    const record = this.#find(workspaceId);
    const index = record?.widgets.findIndex((w) => w.id === widgetId) ?? -1;
    if (!record || index < 0) return false;
    const widgets = record.widgets.slice();
    widgets[index] = { ...widgets[index]!, data: change(widgets[index]!.data) };
    this.#changeWidgets(workspaceId, widgets);
    this.#markDue(workspaceId);
    return true;
  }

  removeWidget(widgetId: string): void {
    const record = this.selected.value;
    if (!record || !record.widgets.some((w) => w.id === widgetId)) return;
    this.#changeWidgets(
      record.id,
      record.widgets.filter((w) => w.id !== widgetId),
    );
  }

  /** Saves the selected workspace; a template with `template` set is updated for everyone, else copied. */
  saveSelected(template = false, signal?: AbortSignal): Promise<string | undefined> {
    const id = this.#selectedId.value;
    return id ? this.save(id, template, signal) : Promise.resolve(undefined);
  }

  /** Saves one workspace, selected or not, as `saveSelected` does. */
  save(id: string, template = false, signal?: AbortSignal): Promise<string | undefined> {
    const record = this.#find(id);
    if (!record || (!record.isNew && !record.unsaved)) return Promise.resolve(undefined);
    const running = this.#inflight.get(record.id);
    if (running) {
      // One who joins waits under its own bound (a held dialog's): at that bound the save is called off
      // for everyone, as if the joiner had started it, rather than going on with no one left to tell.
      this.#cutShortBy(running, signal);
      return running;
    }
    // The save carries the widgets as they are now, a change still on the timer included.
    if (this.#timerFor === id) {
      this.#clearTimer();
      this.#timerFor = null;
    }
    let run: Promise<string | undefined>;
    const claim = (id: string) => {
      this.#inflight.set(id, run);
      this.#savingIds.set(new Set(this.#inflight.keys()));
    };
    const controller = new AbortController();
    run = this.#save(record.id, template, claim, controller.signal).finally(() => {
      this.#abortOnJoin.get(run)?.stop();
      this.#abortOnJoin.delete(run);
      for (const [id, promise] of this.#inflight) {
        if (promise !== run) continue;
        this.#inflight.delete(id);
        this.#sentRevisions.delete(id);
      }
      this.#savingIds.set(new Set(this.#inflight.keys()));
    });
    this.#abortOnJoin.set(run, { controller, stop: () => {} });
    this.#cutShortBy(run, signal);
    claim(record.id);
    return run;
  }

  /** Lets `signal` abort the save `run`, whoever started it. */
  #cutShortBy(run: Promise<string | undefined>, signal: AbortSignal | undefined): void {
    const entry = this.#abortOnJoin.get(run);
    if (!entry || !signal) return;
    const { controller } = entry;
    if (signal.aborted) {
      controller.abort(signal.reason);
      return;
    }
    const onAbort = () => controller.abort(signal.reason);
    signal.addEventListener('abort', onAbort, { once: true });
    const before = entry.stop;
    entry.stop = () => {
      before();
      signal.removeEventListener('abort', onAbort);
    };
  }

  async delete(id: string, signal?: AbortSignal): Promise<string | undefined> {
    const record = this.#find(id);
    if (!record) return undefined;
    if (record.isNew) {
      if (this.#inflight.has(id)) this.#deletedWhileCreating.add(id);
    } else {
      const answer = await this.#deps.service.deleteWorkspace(id, record.isTemplate === true, signal);
      if (!answer.success) return this.#failed(answer);
    }
    const rest = this.#data.value.filter((w) => w.id !== id);
    this.#data.set(rest);
    this.#revisions.delete(id);
    if (this.#timerFor === id) {
      this.#clearTimer();
      this.#timerFor = null;
    }
    if (this.#selectedId.value === id) this.select(firstToSelect(rest)?.id ?? null);
    return undefined;
  }

  /** Makes a template of a workspace; the server copies what it holds, so the source's edits are saved first. */
  async convertToTemplate(id: string, meta: WorkspaceMeta, signal?: AbortSignal): Promise<string | undefined> {
    if (this.#timerFor === id) this.#comeDue();
    if (savesItself(this.#find(id))) {
      const message = await this.save(id, false, signal);
      if (message) return message;
    }
    const answer = await this.#deps.service.convertToTemplate(id, meta, signal);
    if (!answer.success) return this.#failed(answer);
    const template = readWorkspace(answer.data);
    if (!template) return REQUEST_FAILED;
    this.#data.update((list) => [template, ...list]);
    this.select(template.id);
    return undefined;
  }

  async updateMeta(id: string, meta: WorkspaceMeta, signal?: AbortSignal): Promise<string | undefined> {
    const record = this.#find(id);
    if (!record) return undefined;
    if (record.isNew) {
      // Counted as a change, so that a first save already out carries the new name on.
      this.#touch(id);
      this.#replace(id, { ...record, name: meta.name });
      return undefined;
    }
    const answer = await this.#deps.service.updateMeta(id, record.isTemplate === true, meta, signal);
    if (!answer.success) return this.#failed(answer);
    const current = this.#find(id);
    if (current) this.#replace(id, { ...current, name: meta.name, description: meta.description, viewFlag: meta.flag });
    return undefined;
  }

  /** A template's thumbnail address after an upload. */
  setImage(id: string, image: string): void {
    const record = this.#find(id);
    if (record) this.#replace(id, { ...record, image });
  }

  /**
   * The session's token was refused: the edits the server has not got (those a save would send now) as
   * plain data, for the same user's next sign-in; undefined when there are none.
   */
  keep(): { id: string; name: string; widgets: WidgetInstance[] }[] | undefined {
    const waiting = this.#data.value.filter(
      (w) => savesItself(w) && (w.unsaved || (this.#timerFor === w.id && this.#timer !== undefined)),
    );
    return waiting.length > 0 ? waiting.map(({ id, name, widgets }) => ({ id, name, widgets })) : undefined;
  }

  /** Edits kept from a refused session go over the records just read, unsaved and due to be saved. */
  #takeKept(): void {
    const kept = this.#deps.takeKept?.();
    if (!Array.isArray(kept)) return;
    for (const item of kept) {
      if (!isObject(item)) continue;
      const record = this.#find(String(item.id));
      if (!savesItself(record)) continue;
      const widgets = Array.isArray(item.widgets) ? item.widgets.map(readWidget).filter((w): w is WidgetInstance => !!w) : record.widgets;
      this.#touch(record.id);
      this.#replace(record.id, { ...record, name: typeof item.name === 'string' ? item.name : record.name, widgets });
      this.#markDue(record.id);
    }
  }

  /** Drops the pending timer without saving (tests, a store thrown away). */
  dispose(): void {
    this.#clearTimer();
    this.#timerFor = null;
  }

  async #save(id: string, template: boolean, claim: (id: string) => void, signal?: AbortSignal): Promise<string | undefined> {
    const { service } = this.#deps;
    for (;;) {
      const record = this.#find(id);
      if (!record || (!record.isNew && !record.unsaved)) return undefined;
      const revision = this.#revision(id);
      const widgets = record.widgets;
      this.#sentRevisions.set(id, revision);

      if (record.isTemplate && template) {
        const { name, description, viewFlag } = record;
        const answer = await service.saveTemplate({ id, name, widgets, description, viewFlag }, signal);
        if (!answer.success) return this.#failed(answer);
        this.#settle(id, revision);
        return undefined;
      }

      const copy = record.isTemplate === true;
      const answer = await service.saveWorkspace({ id: record.isNew || copy ? '' : id, name: copy ? `Copy ${record.name}` : record.name, widgets }, signal);
      if (!answer.success) return this.#failed(answer);

      if (!record.isNew && !copy) {
        this.#followRevision(id, answer.data);
        if (!this.#settle(id, revision)) return undefined;
        continue;
      }

      const stored = readWorkspace(answer.data);
      if (!stored) return REQUEST_FAILED;
      const current = this.#find(id);
      if (!current) {
        if (this.#deletedWhileCreating.delete(id) && !copy) {
          const gone = await service.deleteWorkspace(stored.id, false);
          if (!gone.success) return messageOf(gone);
        }
        return undefined;
      }
      const changed = this.#revision(id) !== revision;
      // The widgets stay as shown: besides edits (counted), a widget may have been raised meanwhile.
      const next: Workspace = {
        ...stored,
        widgets: current.widgets,
        name: changed && !copy ? current.name : stored.name,
        unsaved: changed,
      };
      const wasSelected = this.#selectedId.value === id;
      claim(next.id);
      if (copy) {
        this.#replace(id, { ...current, unsaved: false });
        this.#data.update((list) => [next, ...list.filter((w) => w.id !== next.id)]);
      } else {
        this.#revisions.set(next.id, this.#revision(id));
        this.#revisions.delete(id);
        if (this.#timerFor === id) this.#timerFor = next.id;
        this.#data.update((list) => list.map((w) => (w.id === id ? next : w)));
      }
      if (wasSelected) this.select(next.id);
      if (!changed) return undefined;
      id = next.id;
    }
  }

  /** A failed change's message; when its answer was lost the server may have applied it, so the list is read again. */
  #failed(answer: ApiResult): string {
    if (answer.lost) void this.readAgain();
    return messageOf(answer);
  }

  /**
   * Takes in what the server holds after a change whose outcome is unknown, losing nothing shown: a record it
   * made is added, a saved one it no longer has goes, and a saved one without local changes takes its name,
   * description, flags and thumbnail. New and unsaved workspaces stay as they are, but for the thumbnail: only
   * an upload changes it, never an edit here.
   */
  async readAgain(): Promise<void> {
    const answer = await this.#deps.service.getWorkspaces();
    if (!answer.success || !Array.isArray(answer.data)) return;
    const stored = new Map(answer.data.map(readWorkspace).filter((w): w is Workspace => !!w).map((w) => [w.id, w]));
    const kept = this.#data.value
      .filter((w) => w.isNew || w.unsaved || stored.has(w.id))
      .map((w) => {
        const there = stored.get(w.id);
        if (!there || w.isNew) return w;
        return w.unsaved
          ? { ...w, image: there.image }
          : { ...w, name: there.name, description: there.description, viewFlag: there.viewFlag, image: there.image };
      });
    const known = new Set(kept.map((w) => w.id));
    const next = [...kept, ...[...stored.values()].filter((w) => !known.has(w.id))];
    this.#data.set(next);
    const selected = this.#selectedId.value;
    if (selected && !next.some((w) => w.id === selected)) this.select(firstToSelect(next)?.id ?? null);
  }

  /** A save's answer gives the record's new revision: more than one past the known one, another window saved. */
  #followRevision(id: string, stored: unknown): void {
    const next = isObject(stored) && typeof stored.revision === 'number' ? stored.revision : undefined;
    const record = this.#find(id);
    if (next === undefined || !record) return;
    const known = record.revision;
    if (typeof known === 'number' && next > known + 1) {
      this.#changedElsewhere.set({ id, seq: (this.#changedElsewhere.value?.seq ?? 0) + 1 });
    }
    this.#replace(id, { ...record, revision: next });
  }

  /** After a save: clears `unsaved` when nothing changed meanwhile, else keeps it; tells whether it changed. */
  #settle(id: string, revision: number): boolean {
    const record = this.#find(id);
    if (!record) return false;
    const changed = this.#revision(id) !== revision;
    this.#replace(id, { ...record, unsaved: changed });
    return changed;
  }

  #changeWidgets(id: string, widgets: WidgetInstance[]): void {
    const record = this.#find(id);
    if (!record) return;
    this.#touch(id);
    this.#replace(id, { ...record, widgets });
  }

  #touch(id: string): void {
    this.#revisions.set(id, this.#revision(id) + 1);
  }

  #revision(id: string): number {
    return this.#revisions.get(id) ?? 0;
  }

  #find(id: string | null | undefined): Workspace | undefined {
    return id ? this.#data.value.find((w) => w.id === id) : undefined;
  }

  #replace(id: string, record: Workspace): void {
    this.#data.update((list) => list.map((w) => (w.id === id ? record : w)));
  }

  #clearTimer(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
  }

  /** The pending change (if any) is due: its workspace is marked unsaved and announced on `due`. */
  #comeDue(): void {
    const id = this.#timerFor;
    const pending = this.#timer !== undefined;
    this.#clearTimer();
    this.#timerFor = null;
    if (!pending || !id) return;
    this.#markDue(id);
  }

  #markDue(id: string): void {
    const record = this.#find(id);
    if (!record) return;
    this.#replace(id, { ...record, unsaved: true });
    this.#due.set({ id, seq: (this.#due.value?.seq ?? 0) + 1 });
  }

  #newId(): string {
    return (this.#deps.newId ?? (() => crypto.randomUUID()))();
  }

  #viewport(): { width: number; height: number } {
    return this.#deps.viewport?.() ?? { width: window.innerWidth, height: window.innerHeight };
  }
}
