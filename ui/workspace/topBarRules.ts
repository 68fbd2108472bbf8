import type { Readable } from 'svelte/store';
import { translate } from '../shell/format/translate';
import type { Workspace } from './types';
import type { WorkspaceStore } from './WorkspaceStore';

export interface TopBarRuleDeps {
  showError: (message: string) => void;
}

/** Whether the Save button stands for a plain save (false: the template question, not built here, would be asked). */
export const plainSave = (record: Workspace | undefined, researcher: boolean): boolean => !(record?.isTemplate && researcher);

/** Whether the Save button shows for the selected workspace. */
export const showSave = (record: Workspace | undefined, researcher: boolean): boolean => !!record?.unsaved && plainSave(record, researcher);

/** The Save button's path: the selected workspace's save, a failure as an error toast. */
export async function saveFromTopBar(store: WorkspaceStore, deps: TopBarRuleDeps): Promise<void> {
  const message = await store.saveSelected();
  if (message) deps.showError(translate(message).text);
}

/**
 * What the top bar does for the workspaces while it is mounted: loads them once; saves an ordinary
 * workspace as soon as it is marked unsaved; keeps `lastUsed` on the selection. Returns the stop.
 */
export function followWorkspaces(store: WorkspaceStore, deps: TopBarRuleDeps): () => void {
  void store.refresh().then((message) => {
    if (message) deps.showError(translate(message).text);
  });
  let lastKey = '';
  // Reacts to the flags only: moves of an unsaved workspace's widgets do not ask again, and a failed save
  // waits for the Save button or the next mark.
  const stop = (store.selected as Readable<Workspace | undefined>).subscribe((record) => {
    if (record?.id && store.lastUsed.value !== record.id) store.lastUsed.set(record.id);
    const key = record ? `${record.id}|${record.unsaved}|${record.isNew}|${record.isTemplate}` : '';
    if (key === lastKey) return;
    lastKey = key;
    if (record?.unsaved && !record.isNew && !record.isTemplate) void saveFromTopBar(store, deps);
  });
  return stop;
}
