import type { Readable } from 'svelte/store';
import { translate } from '../shell/format/translate';
import type { Workspace } from './types';
import { savesItself, type DueSave, type WorkspaceStore } from './WorkspaceStore';

export interface TopBarRuleDeps {
  showError: (message: string) => void;
  /** Tells the user something that went right but needs knowing. */
  showNotice?: (message: string) => void;
}

export const CHANGED_ELSEWHERE_TEXT = "Another window changed this workspace: this window's version was saved over it";

/** Whether the Save button stands for a plain save (false: a research user is asked what to do with the template). */
export const plainSave = (record: Workspace | undefined, researcher: boolean): boolean => !(record?.isTemplate && researcher);

/** Whether the Save button shows for the selected workspace. */
export const showSave = (record: Workspace | undefined): boolean => !!record?.unsaved;

/** The Save button: a research user's template asks first (`askTemplate`), anything else is saved. */
export function pressSave(store: WorkspaceStore, researcher: boolean, deps: TopBarRuleDeps & { askTemplate: () => void }): Promise<void> {
  if (!plainSave(store.selected.value, researcher)) {
    deps.askTemplate();
    return Promise.resolve();
  }
  return saveFromTopBar(store, deps);
}

export interface TemplateSaveDeps {
  setBusy: (on: boolean) => void;
  error: (message: string) => void;
}

/**
 * One answer of the template question: `template` updates the template for everyone, else a private copy is
 * made and selected. True when done (the dialog closes); a failure is an error toast and the dialog stays.
 */
export async function saveTemplateChoice(store: WorkspaceStore, template: boolean, deps: TemplateSaveDeps, signal?: AbortSignal): Promise<boolean> {
  deps.setBusy(true);
  let message: string | undefined;
  try {
    message = await store.saveSelected(template, signal);
  } finally {
    deps.setBusy(false);
  }
  if (message) {
    deps.error(translate(message).text);
    return false;
  }
  return true;
}

/** The Save button's path: the selected workspace's save, a failure as an error toast. */
export async function saveFromTopBar(store: WorkspaceStore, deps: TopBarRuleDeps): Promise<void> {
  const message = await store.saveSelected();
  if (message) deps.showError(translate(message).text);
}

/**
 * What the top bar does for the workspaces while it is mounted: loads them once; saves an ordinary
 * workspace each time a change of it comes due (also one left for another workspace, and again after a
 * failed save) and when an unsaved one is selected; keeps `lastUsed` on the selection. Returns the stop.
 */
export function followWorkspaces(store: WorkspaceStore, deps: TopBarRuleDeps): () => void {
  void store.refresh().then((message) => {
    if (message) deps.showError(translate(message).text);
  });
  // A second ask while a save is out joins it; its failure is told once.
  const told = new WeakSet<Promise<string | undefined>>();
  const saveOne = async (id: string) => {
    const running = store.save(id);
    if (told.has(running)) return;
    told.add(running);
    const message = await running;
    if (message) deps.showError(translate(message).text);
  };
  let lastKey = '';
  // Reacts to the flags only: moves of an unsaved workspace's widgets are saved when they come due.
  const stopSelected = (store.selected as Readable<Workspace | undefined>).subscribe((record) => {
    if (record?.id && store.lastUsed.value !== record.id) store.lastUsed.set(record.id);
    const key = record ? `${record.id}|${record.unsaved}|${record.isNew}|${record.isTemplate}` : '';
    if (key === lastKey) return;
    lastKey = key;
    if (record?.unsaved && savesItself(record)) void saveOne(record.id);
  });
  let lastDue = store.due.value?.seq ?? 0;
  const stopDue = (store.due as Readable<DueSave | null>).subscribe((due) => {
    if (!due || due.seq === lastDue) return;
    lastDue = due.seq;
    if (savesItself(store.data.value.find((w) => w.id === due.id))) void saveOne(due.id);
  });
  let lastElsewhere = store.changedElsewhere.value?.seq ?? 0;
  const stopElsewhere = (store.changedElsewhere as Readable<DueSave | null>).subscribe((change) => {
    if (!change || change.seq === lastElsewhere) return;
    lastElsewhere = change.seq;
    deps.showNotice?.(CHANGED_ELSEWHERE_TEXT);
  });
  return () => {
    stopSelected();
    stopDue();
    stopElsewhere();
  };
}
