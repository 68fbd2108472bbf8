import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../session/api/apiRequest';
import { settable } from '../shell/store';
import { chooseBlank, chooseWorkspace, deleteFromPicker, flagText, hasFlag, safeImage, submitMeta, type PickerDeps } from './pickerActions';
import { followWorkspaces, pressSave, saveTemplateChoice, showSave } from './topBarRules';
import type { WidgetInstance, Workspace } from './types';
import type { WorkspaceService } from './workspaceService';
import { WorkspaceStore } from './WorkspaceStore';

const ok = <T>(data?: T): ApiResult<T> => ({ success: true, code: 200, data });
const w1: WidgetInstance = { id: 'x', name: 'order_book', x: 0, y: 0, w: 325, h: 396, z: 10 };
const LIST: Workspace[] = [
  { id: 't1', name: 'Momentum', widgets: [], isTemplate: true, viewFlag: 'syariah|regular' },
  { id: 'a', name: 'Mine', widgets: [w1] },
  { id: 'b', name: 'Other', widgets: [] },
];

function setup(lastUsed = '') {
  const service = {
    getWorkspaces: vi.fn(async () => ok(structuredClone(LIST))),
    saveWorkspace: vi.fn(async (b: { id?: string; name: string; widgets: WidgetInstance[] }) => ok({ id: b.id || 'server-1', name: b.name, widgets: b.widgets })),
    deleteWorkspace: vi.fn(async () => ok()),
    updateMeta: vi.fn(async () => ok()),
    convertToTemplate: vi.fn(async () => ok({ id: 'tpl', name: 'N', widgets: [], isTemplate: true })),
    saveTemplate: vi.fn(async (_t: Pick<Workspace, 'id' | 'name' | 'widgets' | 'description' | 'viewFlag'>) => ok()),
    uploadThumbnail: vi.fn(async () => ok('/t.png')),
  } satisfies WorkspaceService;
  const store = new WorkspaceStore({ service, lastUsed: settable(lastUsed), viewport: () => ({ width: 1000, height: 800 }) });
  const showError = vi.fn();
  return { store, service, showError };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the top bar rules', () => {
  it('loads when mounted, keeps lastUsed on the selection, and saves an ordinary workspace once marked unsaved', async () => {
    const { store, service, showError } = setup('b');
    const stop = followWorkspaces(store, { showError });
    await vi.advanceTimersByTimeAsync(0);
    expect(store.selectedValue.value).toBe('b');
    store.select('a');
    expect(store.lastUsed.value).toBe('a');
    store.updateWidget('x', (w) => ({ ...w, x: 40 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(2999);
    expect(service.saveWorkspace).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: 'a', name: 'Mine' });
    expect(store.selected.value?.unsaved).toBe(false);
    stop();
  });

  it.each([
    { how: 'picking another workspace', leave: (store: WorkspaceStore) => store.select('b') },
    { how: 'Blank Space', leave: (store: WorkspaceStore) => store.select(store.createNew().id) },
    { how: 'a new template', leave: (store: WorkspaceStore) => store.convertToTemplate('b', { name: 'T' }) },
  ])('an edit left within 1 s by $how is saved at once, and nothing more when coming back', async ({ leave }) => {
    const { store, service, showError } = setup('a');
    const stop = followWorkspaces(store, { showError });
    await vi.advanceTimersByTimeAsync(0);
    store.updateWidget('x', (w) => ({ ...w, x: 40 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(1000);
    await leave(store);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.selectedValue.value).not.toBe('a');
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: 'a', widgets: [expect.objectContaining({ id: 'x', x: 40 })] });
    expect(store.data.value.find((w) => w.id === 'a')?.unsaved).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    store.select('a');
    await vi.advanceTimersByTimeAsync(5000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(showError).not.toHaveBeenCalled();
    stop();
  });

  it('a new workspace and a template wait for the Save button; lastUsed follows a new one too', async () => {
    const { store, service, showError } = setup();
    const stop = followWorkspaces(store, { showError });
    await vi.advanceTimersByTimeAsync(0);
    const fresh = store.createNew();
    store.select(fresh.id);
    expect(store.lastUsed.value).toBe(fresh.id);
    store.select('t1');
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value?.unsaved).toBe(true);
    expect(service.saveWorkspace).not.toHaveBeenCalled();
    stop();
  });

  it('a failed load or save is an error toast with the translated message; a failed save is tried again with the next change', async () => {
    const { store, service, showError } = setup('a');
    service.getWorkspaces.mockResolvedValueOnce({ success: false, code: 501, message: 'REQUEST_FAILED' } as never);
    const stop = followWorkspaces(store, { showError });
    await vi.advanceTimersByTimeAsync(0);
    expect(showError).toHaveBeenCalledWith('Something went wrong');
    await store.refresh();
    service.saveWorkspace.mockResolvedValue({ success: false, code: 500, message: 'Database down' } as never);
    store.updateWidget('x', (w) => ({ ...w, x: 40 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(showError).toHaveBeenLastCalledWith('Database down');
    expect(store.selected.value?.unsaved).toBe(true);
    store.updateWidget('x', (w) => ({ ...w, x: 50 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(2);
    expect(showError).toHaveBeenCalledTimes(3);
    expect(store.selected.value?.unsaved).toBe(true);
    service.saveWorkspace.mockImplementation(async (b) => ok({ id: b.id || 'server-1', name: b.name, widgets: b.widgets }));
    store.updateWidget('x', (w) => ({ ...w, x: 60 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(3);
    expect(service.saveWorkspace.mock.calls[2]![0].widgets[0]).toMatchObject({ id: 'x', x: 60 });
    expect(store.selected.value?.unsaved).toBe(false);
    stop();
  });

  it.each([
    { record: { unsaved: true }, shown: true },
    { record: { unsaved: false }, shown: false },
    { record: { unsaved: true, isTemplate: true }, shown: true },
    { record: { unsaved: true, isNew: true }, shown: true },
  ])('Save shows for $record: $shown', ({ record, shown }) => {
    expect(showSave({ id: 'a', name: 'A', widgets: [], ...record })).toBe(shown);
  });

  async function unsavedTemplate() {
    const ctx = setup('t1');
    await ctx.store.refresh();
    ctx.store.addSelectedWidget('order_book', {}, { w: 325, h: 396 });
    await vi.advanceTimersByTimeAsync(3000);
    expect(ctx.store.selected.value).toMatchObject({ id: 't1', unsaved: true });
    return ctx;
  }

  it.each([
    { researcher: true, asks: true },
    { researcher: false, asks: false },
  ])('Save on a template (researcher $researcher) asks first: $asks', async ({ researcher, asks }) => {
    const { store, service, showError } = await unsavedTemplate();
    const askTemplate = vi.fn();
    await pressSave(store, researcher, { showError, askTemplate });
    expect(askTemplate).toHaveBeenCalledTimes(asks ? 1 : 0);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(service.saveTemplate).not.toHaveBeenCalled();
  });

  it('Save on an ordinary workspace never asks, researcher or not', async () => {
    const { store, showError } = setup('a');
    await store.refresh();
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    const askTemplate = vi.fn();
    await pressSave(store, true, { showError, askTemplate });
    expect(askTemplate).not.toHaveBeenCalled();
  });

  it('"Save Template" updates the template in place under the busy overlay', async () => {
    const { store, service } = await unsavedTemplate();
    const setBusy = vi.fn();
    const error = vi.fn();
    expect(await saveTemplateChoice(store, true, { setBusy, error })).toBe(true);
    expect(setBusy.mock.calls).toEqual([[true], [false]]);
    expect(service.saveTemplate).toHaveBeenCalledTimes(1);
    expect(service.saveTemplate.mock.calls[0]![0]).toMatchObject({ id: 't1', name: 'Momentum', viewFlag: 'syariah|regular' });
    expect(service.saveWorkspace).not.toHaveBeenCalled();
    expect(store.selected.value).toMatchObject({ id: 't1', unsaved: false });
  });

  it('"Copy as My Workspace" makes and selects a private copy; the template stays', async () => {
    const { store, service } = await unsavedTemplate();
    const setBusy = vi.fn();
    expect(await saveTemplateChoice(store, false, { setBusy, error: vi.fn() })).toBe(true);
    expect(service.saveTemplate).not.toHaveBeenCalled();
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ name: 'Copy Momentum' });
    expect(service.saveWorkspace.mock.calls[0]![0].id).toBeFalsy();
    expect(store.selected.value).toMatchObject({ id: 'server-1', name: 'Copy Momentum' });
    expect(store.data.value[0]!.id).toBe('server-1');
    expect(store.data.value.find((w) => w.id === 't1')?.isTemplate).toBe(true);
  });

  it('a refused template save is a translated error toast, the overlay goes and the template stays unsaved', async () => {
    const { store, service } = await unsavedTemplate();
    service.saveTemplate.mockResolvedValueOnce({ success: false, code: 501, message: 'REQUEST_FAILED' } as never);
    const setBusy = vi.fn();
    const error = vi.fn();
    expect(await saveTemplateChoice(store, true, { setBusy, error })).toBe(false);
    expect(error).toHaveBeenCalledWith('Something went wrong');
    expect(setBusy.mock.calls).toEqual([[true], [false]]);
    expect(store.selected.value).toMatchObject({ id: 't1', unsaved: true });
  });
});

describe('the picker', () => {
  function deps(store: WorkspaceStore, path = '/') {
    return {
      store,
      currentPath: vi.fn(() => path),
      goto: vi.fn(),
      close: vi.fn(),
      confirm: vi.fn(async () => true),
      setBusy: vi.fn(),
      error: vi.fn(),
      warning: vi.fn(),
    } satisfies PickerDeps;
  }

  it('choosing from another page goes to "/" first; choosing the selected one does not', async () => {
    const { store } = setup('a');
    await store.refresh();
    const d = deps(store, '/watchlist');
    chooseWorkspace(d, 'a');
    expect(d.goto).not.toHaveBeenCalled();
    chooseWorkspace(d, 'b');
    expect(d.goto).toHaveBeenCalledWith('/');
    expect(store.selectedValue.value).toBe('b');
    expect(d.close).toHaveBeenCalledTimes(2);
  });

  it('each Blank Space makes and selects another "Untitled"', async () => {
    const { store } = setup('a');
    await store.refresh();
    const d = deps(store);
    chooseBlank(d);
    chooseBlank(d);
    const untitled = store.data.value.filter((w) => w.name === 'Untitled');
    expect(untitled).toHaveLength(2);
    expect(store.selectedValue.value).toBe(untitled[1]!.id);
  });

  it('deleting asks with the template or workspace text, covers the call unless the record is new, and toasts a failure', async () => {
    const { store, service } = setup('a');
    await store.refresh();
    const d = deps(store);
    d.confirm.mockResolvedValueOnce(false);
    await deleteFromPicker(d, store.data.value[0]!);
    expect(d.confirm).toHaveBeenLastCalledWith('Are you sure want to delete this workspace template? This action will affect all users');
    expect(service.deleteWorkspace).not.toHaveBeenCalled();
    service.deleteWorkspace.mockResolvedValueOnce({ success: false, code: 403, message: 'Forbidden' } as never);
    await deleteFromPicker(d, store.data.value[1]!);
    expect(d.confirm).toHaveBeenLastCalledWith('Are you sure want to delete this workspace?');
    expect(d.setBusy.mock.calls).toEqual([[true], [false]]);
    expect(d.error).toHaveBeenCalledWith('Forbidden');
    const fresh = store.createNew();
    d.setBusy.mockClear();
    await deleteFromPicker(d, fresh);
    expect(d.setBusy).not.toHaveBeenCalled();
    expect(store.data.value.some((w) => w.id === fresh.id)).toBe(false);
  });

  it('a delete from the picker runs held, so the picker stays until the answer', async () => {
    const { store, service } = setup('a');
    await store.refresh();
    const seen: string[] = [];
    const hold = async <T,>(task: () => Promise<T>): Promise<T> => {
      seen.push('held');
      const out = await task();
      seen.push('released');
      return out;
    };
    service.deleteWorkspace.mockImplementationOnce((async () => {
      seen.push('sent');
      return { success: true, code: 200 };
    }) as never);
    await deleteFromPicker({ ...deps(store), hold }, store.data.value[1]!);
    expect(seen).toEqual(['held', 'sent', 'released']);
  });

  it('renaming to 41 characters warns and changes nothing; converting sends such a name unchanged', async () => {
    const { store, service } = setup('a');
    await store.refresh();
    const d = deps(store);
    const long = 'x'.repeat(41);
    expect(await submitMeta(d, store.data.value[1]!, false, { name: long, description: '', flag: '' })).toBe(false);
    expect(d.warning).toHaveBeenCalledWith('Max length is 40 chars');
    expect(service.updateMeta).not.toHaveBeenCalled();
    expect(await submitMeta(d, store.data.value[1]!, true, { name: long, description: 'D', flag: 'syariah' })).toBe(true);
    expect(service.convertToTemplate).toHaveBeenCalledWith('a', { name: long, description: 'D', flag: 'syariah' }, undefined);
    expect(await submitMeta(d, { id: 'gone', name: 'G', widgets: [] }, false, { name: 'N' })).toBe(false);
  });

  it.each([
    [true, true, 'syariah|regular'],
    [false, true, 'regular'],
    [true, false, 'syariah'],
    [false, false, ''],
  ])('toggles syariah %s, regular %s give "%s"', (s, r, text) => {
    expect(flagText(s, r)).toBe(text);
    expect([hasFlag(text, 'syariah'), hasFlag(text, 'regular')]).toEqual([s, r]);
  });

  it('marks that are no text are no marks', () => {
    expect([hasFlag(5, 'syariah'), hasFlag(undefined, 'regular'), hasFlag('syariahregular', 'regular')]).toEqual([false, false, false]);
  });

  it.each([
    ['/workspace/thumbs/1.png', '/workspace/thumbs/1.png'],
    ['https://cdn.example/t.webp', 'https://cdn.example/t.webp'],
    ['javascript:alert(1)', undefined],
    ['data:image/svg+xml,<svg/>', undefined],
    ['//evil.example/x.png', undefined],
    [42, undefined],
  ])('thumbnail address %s is drawn as %s', (url, shown) => {
    expect(safeImage(url)).toBe(shown);
  });
});
