import { failureText } from '../session/api/failureText';
import type { UploadAnswer } from '../shell/controls/upload';
import type { WorkspaceMeta, Workspace } from './types';
import type { WorkspaceService } from './workspaceService';
import type { WorkspaceStore } from './WorkspaceStore';

/** What the picker and its forms need around the store. */
export interface PickerDeps {
  store: WorkspaceStore;
  currentPath: () => string;
  goto: (path: string) => void;
  close: () => void;
  confirm: (body: string) => Promise<boolean>;
  setBusy: (on: boolean) => void;
  error: (message: string) => void;
  warning: (message: string) => void;
  /** Holds the picker while a request of its own runs (`whileModalHeld` on its id); the task's request takes the signal. */
  hold?: <T>(task: (signal?: AbortSignal) => Promise<T>) => Promise<T>;
}

export const NAME_LIMIT = 40;
export const THUMBNAIL_LIMIT_BYTES = 10 * 1024 * 1024;

/** The two audience marks as text, "syariah" first. */
export function flagText(syariah: boolean, regular: boolean): string {
  return [syariah ? 'syariah' : '', regular ? 'regular' : ''].filter(Boolean).join('|');
}

export function hasFlag(viewFlag: unknown, word: 'syariah' | 'regular'): boolean {
  return typeof viewFlag === 'string' && viewFlag.split('|').includes(word);
}

/** A thumbnail address from the server is drawn only as our own path or an http(s) address. */
export function safeImage(url: unknown): string | undefined {
  if (typeof url !== 'string' || url === '') return undefined;
  if (url.startsWith('/') && !url.startsWith('//')) return url;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? url : undefined;
  } catch {
    return undefined;
  }
}

/** Selects a workspace from the picker, going to "/" first when another page shows, and closes it. */
export function chooseWorkspace(deps: PickerDeps, id: string): void {
  if (id !== deps.store.selectedValue.value && deps.currentPath() !== '/') deps.goto('/');
  deps.store.selectedValue.set(id);
  deps.close();
}

export function chooseBlank(deps: PickerDeps): void {
  chooseWorkspace(deps, deps.store.createNew().id);
}

/** The thumbnail dialog's send: the template shows the address the server gives, when it is one we draw. */
export async function uploadThumbnail(
  store: WorkspaceStore,
  service: Pick<WorkspaceService, 'uploadThumbnail'>,
  id: string,
  file: Blob,
  signal?: AbortSignal,
): Promise<UploadAnswer> {
  const answer = await service.uploadThumbnail(id, file, signal);
  const image = safeImage(answer.data);
  if (answer.success && image) {
    store.setImage(id, image);
    return answer;
  }
  // A lost answer may hide an upload that arrived: what the server holds is shown either way.
  if (!answer.success && answer.lost) void store.readAgain();
  return answer.success ? { success: false, message: 'Something went wrong' } : answer;
}

export async function deleteFromPicker(deps: PickerDeps, record: Workspace): Promise<void> {
  const ask = record.isTemplate
    ? 'Are you sure want to delete this workspace template? This action will affect all users'
    : 'Are you sure want to delete this workspace?';
  if (!(await deps.confirm(ask))) return;
  const current = deps.store.data.value.find((w) => w.id === record.id);
  if (!current) return;
  const cover = !current.isNew;
  if (cover) deps.setBusy(true);
  try {
    const remove = (signal?: AbortSignal) => deps.store.delete(current.id, signal);
    const message = await (deps.hold ? deps.hold(remove) : remove());
    if (message) deps.error(failureText({ message }));
  } finally {
    if (cover) deps.setBusy(false);
  }
}

/** The name-and-flags form's submit; true when the form may close. */
export async function submitMeta(
  deps: Omit<PickerDeps, 'close' | 'confirm' | 'currentPath' | 'goto'>,
  el: Workspace,
  toTemplate: boolean,
  meta: WorkspaceMeta,
  signal?: AbortSignal,
): Promise<boolean> {
  if (toTemplate) {
    deps.setBusy(true);
    let message: string | undefined;
    try {
      message = await deps.store.convertToTemplate(el.id, meta, signal);
    } finally {
      deps.setBusy(false);
    }
    if (message) deps.error(failureText({ message }));
    return !message;
  }
  const current = deps.store.data.value.find((w) => w.id === el.id);
  if (!current) return false;
  if (meta.name.length > NAME_LIMIT) {
    deps.warning(`Max length is ${NAME_LIMIT} chars`);
    return false;
  }
  const cover = !current.isNew;
  if (cover) deps.setBusy(true);
  let message: string | undefined;
  try {
    message = await deps.store.updateMeta(current.id, meta, signal);
  } finally {
    if (cover) deps.setBusy(false);
  }
  if (message) deps.error(failureText({ message }));
  return !message;
}
