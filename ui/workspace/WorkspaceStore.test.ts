import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiRequestOptions, ApiResult } from '../session/api/apiRequest';
import { settable } from '../shell/store';
import { centerOnWindow } from './geometry';
import type { WidgetInstance, Workspace } from './types';
import { createWorkspaceService, type WorkspaceService } from './workspaceService';
import { followWorkspaces } from './topBarRules';
import { WorkspaceStore } from './WorkspaceStore';

const ok = <T>(data?: T): ApiResult<T> => ({ success: true, code: 200, data });
const fail = (message: string, code = 500): ApiResult<never> => ({ success: false, code, message });

function widget(id: string, z: number, more: Partial<WidgetInstance> = {}): WidgetInstance {
  return { id, name: 'order_book', x: 0, y: 0, w: 325, h: 396, z, ...more };
}

function ws(id: string, widgets: WidgetInstance[] = [], more: Partial<Workspace> = {}): Workspace {
  return { id, name: `W ${id}`, widgets, ...more };
}

/** A service whose calls answer when the test says so (`answer`), or at once with `ok()`. */
function fakeService(list: Workspace[] = []) {
  const pending: { method: string; args: unknown[]; resolve: (r: ApiResult) => void }[] = [];
  let hold = false;
  type S = WorkspaceService;
  const call = <K extends keyof S>(method: K, immediate: (...args: Parameters<S[K]>) => ApiResult<any>) =>
    vi.fn<S[K]>(((...args: Parameters<S[K]>) =>
      hold ? new Promise<ApiResult>((resolve) => pending.push({ method, args, resolve })) : Promise.resolve(immediate(...args))) as S[K]);
  const saved = (b: { id?: string; name: string; widgets: WidgetInstance[] }) =>
    ok({ id: b.id || 'server-1', name: b.name, widgets: structuredClone(b.widgets), updatedAt: '2026-12-16T07:00:00Z' });
  const service = {
    getWorkspaces: call('getWorkspaces', () => ok(structuredClone(list))),
    deleteWorkspace: call('deleteWorkspace', () => ok()),
    saveWorkspace: call('saveWorkspace', saved),
    saveTemplate: call('saveTemplate', () => ok()),
    convertToTemplate: call('convertToTemplate', (id, meta) => ok({ id: 'tpl-new', isTemplate: true, widgets: [], ...meta, source: id })),
    updateMeta: call('updateMeta', () => ok()),
    uploadThumbnail: call('uploadThumbnail', () => ok('/thumb.png')),
  };
  return {
    service,
    pending,
    holdAnswers: (on = true) => (hold = on),
    /** Answers the oldest held call. */
    answer(result?: ApiResult) {
      const next = pending.shift();
      if (!next) throw new Error('no call is waiting');
      const b = next.args[0] as { id?: string; name: string; widgets: WidgetInstance[] };
      next.resolve(result ?? (next.method === 'saveWorkspace' ? saved(b) : ok()));
    },
  };
}

let ids = 0;
function makeStore(list: Workspace[] = [], lastUsed = '') {
  const fake = fakeService(list);
  const store = new WorkspaceStore({
    service: fake.service,
    lastUsed: settable(lastUsed),
    newId: () => `local-${++ids}`,
    viewport: () => ({ width: 1600, height: 900 }),
  });
  return { store, ...fake };
}

const zs = (store: WorkspaceStore) => store.selected.value?.widgets.map((w) => w.z);

beforeEach(() => {
  vi.useFakeTimers();
  ids = 0;
});
afterEach(() => vi.useRealTimers());

describe('WorkspaceService', () => {
  it('sends each call to its path with its body', async () => {
    const calls: ApiRequestOptions[] = [];
    const service = createWorkspaceService(async (options) => {
      calls.push(options);
      return ok() as never;
    });
    const widgets = [widget('a', 10)];
    const meta = { name: 'N', description: 'D', flag: 'syariah|regular' };
    const file = new Blob(['x']);
    const cases: [() => Promise<unknown>, string, string, unknown][] = [
      [() => service.getWorkspaces(), 'get', '/workspace/workspaces', undefined],
      [() => service.deleteWorkspace('w1', false), 'delete', '/workspace/workspaces/w1', undefined],
      [() => service.deleteWorkspace('t1', true), 'delete', '/workspace/workspaces/template/t1', undefined],
      [() => service.saveWorkspace({ id: '', name: 'A', widgets }), 'post', '/workspace/workspaces', { name: 'A', widgets }],
      [() => service.saveWorkspace({ id: 'w1', name: 'A', widgets }), 'post', '/workspace/workspaces', { id: 'w1', name: 'A', widgets }],
      [
        () => service.saveTemplate({ id: 't1', name: 'T', widgets, description: 'D', viewFlag: 'regular' }),
        'post',
        '/workspace/workspaces/template',
        { id: 't1', name: 'T', widgets, description: 'D', viewFlag: 'regular' },
      ],
      [() => service.convertToTemplate('w1', meta), 'post', '/workspace/workspaces/w1/to-template', meta],
      [() => service.updateMeta('w1', false, meta), 'put', '/workspace/workspaces/w1/rename', meta],
      [() => service.updateMeta('t1', true, meta), 'put', '/workspace/workspaces/template/t1/meta', meta],
      [() => service.deleteWorkspace('a/../b', false), 'delete', '/workspace/workspaces/a%2F..%2Fb', undefined],
    ];
    for (const [run, method, url, payload] of cases) {
      calls.length = 0;
      await run();
      expect(calls[0]!.url).toBe(url);
      expect(calls[0]!.method ?? 'get').toBe(method);
      expect(calls[0]!.payload).toEqual(payload);
      expect(calls[0]!.abortSignal).toBeUndefined();
    }
    calls.length = 0;
    await service.uploadThumbnail('t1', file);
    expect(calls[0]).toMatchObject({ url: '/workspace/workspaces/template/t1/thumbnail', method: 'post' });
    expect((calls[0]!.payload as FormData).get('file')).toBeInstanceOf(Blob);
  });
});

describe('selecting and stacking', () => {
  it.each([
    { z: [], first: undefined, counter: 10 },
    { z: [10, 10], first: 11, counter: 11 },
    { z: [15], first: 16, counter: 16 },
    { z: [10, 12, 5], first: 10, counter: 12 },
    { z: [3, 5], first: 3, counter: 10 },
    // A saved z at or above the top bar's layer: renumbered from the base, keeping the order.
    { z: [10, 305, 400], first: 10, counter: 12 },
    { z: [300, 300], first: 11, counter: 11 },
    { z: [299], first: 10, counter: 10 },
  ])('widgets with z $z: first becomes $first, counter $counter', async ({ z, first, counter }) => {
    const { store } = makeStore([ws('a', z.map((v, i) => widget(`w${i}`, v)))]);
    await store.refresh();
    expect(zs(store)?.[0]).toBe(first);
    expect(store.lastWidgetIdx.value).toBe(counter);
  });

  it('bringing to the front raises above the counter and renumbers at the top bar layer, keeping the order', async () => {
    const { store } = makeStore([ws('a', [widget('a1', 10), widget('a2', 11), widget('a3', 299), widget('a4', 11)])]);
    await store.refresh();
    expect(store.lastWidgetIdx.value).toBe(299);
    store.bringToFront('a1');
    expect(zs(store)).toEqual([12, 10, 11, 10]);
    expect(store.lastWidgetIdx.value).toBe(12);
    expect(store.lastFrontWidget.value).toBe('a1');
    store.bringToFront('a2');
    expect(zs(store)).toEqual([12, 13, 11, 10]);
    store.bringToFront('missing');
    expect(store.lastFrontWidget.value).toBe('a2');
  });

  it('renumbers three widgets at 10, 11 and 299 to 12, 10 and 11 when the raised one reaches 300', async () => {
    const { store } = makeStore([ws('a', [widget('a1', 10), widget('a2', 11), widget('a3', 299)])]);
    await store.refresh();
    store.bringToFront('a1');
    expect(zs(store)).toEqual([12, 10, 11]);
    expect(store.lastWidgetIdx.value).toBe(12);
  });

  it('bringing to the front starts no save', async () => {
    const { store } = makeStore([ws('a', [widget('a1', 10), widget('a2', 12)])]);
    await store.refresh();
    store.bringToFront('a1');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(store.selected.value?.unsaved).toBe(false);
  });
});

describe('loading', () => {
  const list = [ws('t1', [], { isTemplate: true }), ws('a', [widget('x', 10, { x: -40, y: -3 })]), ws('b')];
  it.each([
    { name: 'the last used one', list, lastUsed: 'b', selected: 'b' },
    { name: 'the first workspace when the last used is gone', list, lastUsed: 'gone', selected: 'a' },
    { name: 'the first template of a list of templates', list: [ws('t1', [], { isTemplate: true }), ws('t2', [], { isTemplate: true })], lastUsed: '', selected: 't1' },
    { name: 'nothing in an empty list', list: [], lastUsed: 'a', selected: null },
  ])('selects $name', async ({ list, lastUsed, selected }) => {
    const { store } = makeStore(list, lastUsed);
    expect(await store.refresh()).toBeUndefined();
    expect(store.selectedValue.value).toBe(selected);
  });

  it('puts a widget at a negative position at 0 and drops what is no record', async () => {
    const { store, service } = makeStore();
    const odd = { id: 'c', widgets: 'bad', viewFlag: 5, description: { a: 1 }, updatedAt: [], image: 7, name: 9 };
    service.getWorkspaces.mockResolvedValueOnce(ok([...list, 5, null, { name: 'no id' }, odd] as unknown as Workspace[]));
    await store.refresh();
    expect(store.data.value.map((w) => w.id)).toEqual(['t1', 'a', 'b', 'c']);
    expect(store.data.value[1]!.widgets[0]).toMatchObject({ x: 0, y: 0 });
    expect(store.data.value[3]).toMatchObject({ name: '', widgets: [], viewFlag: undefined, description: undefined, updatedAt: undefined, image: undefined });
  });

  it('a failed load keeps the list and selection and returns the message', async () => {
    const { store, service } = makeStore(list, 'b');
    await store.refresh();
    service.getWorkspaces.mockResolvedValueOnce(fail('Database down'));
    const loading: boolean[] = [];
    const stop = store.loading.subscribe((v) => loading.push(v));
    expect(await store.refresh()).toBe('Database down');
    stop();
    expect(loading).toEqual([false, true, false]);
    expect(store.data.value).toHaveLength(3);
    expect(store.selectedValue.value).toBe('b');
    service.getWorkspaces.mockResolvedValueOnce(ok({ not: 'a list' }) as never);
    expect(await store.refresh()).toBe('REQUEST_FAILED');
    expect(store.data.value).toHaveLength(3);
  });
});

describe('the save timer and saving', () => {
  async function ordinary() {
    const made = makeStore([ws('a', [widget('a1', 10, { x: 5 }), widget('a2', 12)])]);
    await made.store.refresh();
    return made;
  }

  it('marks the selected workspace unsaved 3000 ms after the last change', async () => {
    const { store } = await ordinary();
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(2000);
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(2999);
    expect(store.selected.value?.unsaved).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.selected.value?.unsaved).toBe(true);

  });

  it('leaving a workspace with a change on its timer makes that change due at once, for that workspace', async () => {
    const { store } = await ordinary();
    const other = store.createNew();
    store.updateWidget('a1', (w) => ({ ...w, x: 70 }));
    store.setSaveTimer();
    // Selecting the same workspace again is no leaving: the timer runs on.
    store.select('a');
    expect(store.due.value).toBeNull();
    store.select(other.id);
    expect(store.due.value).toEqual({ id: 'a', seq: 1 });
    expect(store.data.value.find((w) => w.id === 'a')?.unsaved).toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    // The timer went with it: nothing more is due, and the workspace now selected is not marked.
    expect(store.due.value).toEqual({ id: 'a', seq: 1 });
    expect(store.selected.value?.id).toBe(other.id);
  });

  it('flush sends a change still on its timer and resolves once the save has answered', async () => {
    const { store, service, holdAnswers, answer } = await ordinary();
    store.updateWidget('a1', (w) => ({ ...w, x: 90 }));
    store.setSaveTimer();
    holdAnswers();
    let done = false;
    const flushed = store.flush().then((saved) => (done = saved));
    await vi.advanceTimersByTimeAsync(0);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: 'a', widgets: expect.arrayContaining([expect.objectContaining({ id: 'a1', x: 90 })]) });
    expect(done).toBe(false);
    answer();
    await flushed;
    expect(done).toBe(true);
    expect(store.selected.value?.unsaved).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
  });

  it("a refused session's edits are kept, not sent, and saved over the record the next sign-in reads", async () => {
    const { store, service } = await ordinary();
    store.updateWidget('a1', (w) => ({ ...w, x: 90 }));
    store.setSaveTimer();
    // What the page writes down as it reloads; the next page's store takes it.
    const kept = JSON.parse(JSON.stringify(store.keep()));
    expect(service.saveWorkspace).not.toHaveBeenCalled();
    const next = fakeService([ws('a', [widget('a1', 10, { x: 5 }), widget('a2', 12)]), ws('b')]);
    const after = new WorkspaceStore({ service: next.service, lastUsed: settable(''), takeKept: () => kept });
    const stop = followWorkspaces(after, { showError: () => {} });
    await vi.advanceTimersByTimeAsync(0);
    expect(next.service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(next.service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: 'a', widgets: [expect.objectContaining({ id: 'a1', x: 90 }), expect.objectContaining({ id: 'a2' })] });
    expect(after.data.value.map((w) => [w.id, w.unsaved])).toEqual([['a', false], ['b', false]]);
    // Nothing waits: a store with no edits keeps nothing.
    expect(after.keep()).toBeUndefined();
    stop();
    after.dispose();
  });

  it('flush tells when a save failed: the workspace is left unsaved', async () => {
    const { store, holdAnswers, answer } = await ordinary();
    store.updateWidget('a1', (w) => ({ ...w, x: 90 }));
    store.setSaveTimer();
    holdAnswers();
    const flushed = store.flush();
    await vi.advanceTimersByTimeAsync(0);
    answer(fail('Internal Server Error'));
    expect(await flushed).toBe(false);
    expect(store.selected.value?.unsaved).toBe(true);
  });

  it('a new workspace deleted while its first save is out is deleted on the server once the save answers', async () => {
    const { store, service, holdAnswers, answer } = await ordinary();
    const fresh = store.createNew();
    store.select(fresh.id);
    holdAnswers();
    const saving = store.saveSelected();
    await vi.advanceTimersByTimeAsync(0);
    expect(await store.delete(fresh.id)).toBeUndefined();
    expect(store.data.value.map((w) => w.id)).toEqual(['a']);
    expect(service.deleteWorkspace).not.toHaveBeenCalled();
    answer();
    await vi.advanceTimersByTimeAsync(0);
    answer();
    expect(await saving).toBeUndefined();
    expect(service.deleteWorkspace).toHaveBeenCalledWith('server-1', false);
    expect(store.data.value.map((w) => w.id)).toEqual(['a']);
  });

  it('an edit made while a save is out is saved again, and unsaved clears only after it', async () => {
    const { store, service, holdAnswers, answer } = await ordinary();
    store.updateWidget('a1', (w) => ({ ...w, x: 100 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    holdAnswers();
    const saving = store.saveSelected();
    expect(get(store.saving)).toBe(true);
    store.updateWidget('a1', (w) => ({ ...w, x: 200 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    // A second call while the first is out joins it.
    expect(store.saveSelected()).toBe(saving);
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(store.selected.value?.unsaved).toBe(true);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(2);
    answer();
    expect(await saving).toBeUndefined();
    expect(service.saveWorkspace.mock.calls.map(([body]) => body.widgets[0]!.x)).toEqual([100, 200]);
    expect(store.selected.value?.unsaved).toBe(false);
    expect(get(store.saving)).toBe(false);
  });

  it('a failed save keeps unsaved and every edit; the next save stores them all once', async () => {
    const { store, service } = await ordinary();
    store.updateWidget('a1', (w) => ({ ...w, x: 100 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    service.saveWorkspace.mockResolvedValueOnce(fail('Database down'));
    expect(await store.saveSelected()).toBe('Database down');
    expect(store.selected.value).toMatchObject({ unsaved: true });
    store.updateWidget('a2', (w) => ({ ...w, y: 40 }));
    expect(await store.saveSelected()).toBeUndefined();
    expect(service.saveWorkspace).toHaveBeenCalledTimes(2);
    expect(service.saveWorkspace.mock.calls[1]![0].widgets.map((w) => [w.x, w.y])).toEqual([
      [100, 0],
      [0, 40],
    ]);
    expect(store.selected.value?.unsaved).toBe(false);
  });

  it('saves nothing for a workspace that is neither new nor unsaved', async () => {
    const { store, service } = await ordinary();
    expect(await store.saveSelected()).toBeUndefined();
    expect(service.saveWorkspace).not.toHaveBeenCalled();
  });

  it("a new workspace takes the server's record and id, keeping its z values", async () => {
    const { store, service } = await ordinary();
    const fresh = store.createNew();
    expect(store.selectedValue.value).toBe('a');
    store.select(fresh.id);
    store.addSelectedWidget('order_book', { share: 'ANTM' }, { w: 325, h: 396 });
    store.addSelectedWidget('chart', undefined, { w: 325, h: 396 });
    const before = zs(store);
    expect(await store.saveSelected()).toBeUndefined();
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: '', name: 'Untitled' });
    expect(store.selectedValue.value).toBe('server-1');
    expect(store.data.value.map((w) => w.id)).toEqual(['a', 'server-1']);
    expect(store.selected.value).toMatchObject({ isNew: false, unsaved: false });
    expect(zs(store)).toEqual(before);
    const first = store.selected.value!.widgets[0]!.id;
    store.bringToFront(first);
    expect(zs(store)![0]).toBeGreaterThan(Math.max(...before!));
  });

  it("edits made while a new workspace's first save is out are carried onto the server's record and saved", async () => {
    const { store, service, holdAnswers, answer } = makeStore([]);
    const fresh = store.createNew();
    store.select(fresh.id);
    store.addSelectedWidget('order_book', undefined, { w: 300, h: 200 });
    holdAnswers();
    const saving = store.saveSelected();
    store.addSelectedWidget('chart', undefined, { w: 300, h: 200 });
    void store.updateMeta(fresh.id, { name: 'Renamed' });
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(store.selectedValue.value).toBe('server-1');
    expect(store.selected.value?.widgets.map((w) => w.name)).toEqual(['order_book', 'chart']);
    expect(store.selected.value).toMatchObject({ name: 'Renamed', unsaved: true, isNew: false });
    // The second round updates the server's record instead of making another.
    expect(service.saveWorkspace.mock.calls[1]![0]).toMatchObject({ id: 'server-1', name: 'Renamed' });
    expect(service.saveWorkspace.mock.calls[1]![0].widgets).toHaveLength(2);
    answer();
    await saving;
    expect(store.selected.value?.unsaved).toBe(false);
    expect(store.data.value).toHaveLength(1);
  });

  it('a changed template is copied as "Copy <name>" at the top and selected; with the flag it is updated in place', async () => {
    const { store, service } = makeStore([ws('t1', [widget('x', 10)], { isTemplate: true, name: 'Momentum', description: 'D', viewFlag: 'regular' })]);
    await store.refresh();
    store.updateWidget('x', (w) => ({ ...w, x: 70 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value).toMatchObject({ id: 't1', unsaved: true });
    expect(await store.saveSelected()).toBeUndefined();
    expect(service.saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: '', name: 'Copy Momentum' });
    expect(service.saveTemplate).not.toHaveBeenCalled();
    expect(store.data.value.map((w) => [w.id, w.name])).toEqual([
      ['server-1', 'Copy Momentum'],
      ['t1', 'Momentum'],
    ]);
    expect(store.selectedValue.value).toBe('server-1');
    expect(store.data.value[1]!.widgets[0]!.x).toBe(70);

    store.select('t1');
    store.updateWidget('x', (w) => ({ ...w, x: 90 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(await store.saveSelected(true)).toBeUndefined();
    expect(service.saveTemplate.mock.calls[0]![0]).toMatchObject({ id: 't1', name: 'Momentum', description: 'D', viewFlag: 'regular' });
    expect(store.selected.value).toMatchObject({ id: 't1', unsaved: false });
    expect(store.data.value).toHaveLength(2);
  });
});

describe('deleting, converting and renaming', () => {
  const list = () => [ws('t1', [], { isTemplate: true }), ws('a'), ws('b')];

  it.each([
    { name: 'the selected one selects the first remaining workspace', remove: ['b'], lastUsed: 'b', selected: 'a' },
    { name: 'every workspace falls back to the template', remove: ['a', 'b'], lastUsed: 'a', selected: 't1' },
    { name: 'the last record leaves nothing selected', remove: ['a', 'b', 't1'], lastUsed: 'a', selected: null },
    { name: 'another one keeps the selection', remove: ['a'], lastUsed: 'b', selected: 'b' },
  ])('deleting $name', async ({ remove, lastUsed, selected }) => {
    const { store, service } = makeStore(list(), lastUsed);
    await store.refresh();
    for (const id of remove) expect(await store.delete(id)).toBeUndefined();
    expect(store.selectedValue.value).toBe(selected);
    expect(service.deleteWorkspace.mock.calls.map((c) => c[1])).toEqual(remove.map((id) => id === 't1'));
  });

  it('a failed delete keeps the record; a new workspace is removed without a request', async () => {
    const { store, service } = makeStore(list(), 'a');
    await store.refresh();
    service.deleteWorkspace.mockResolvedValueOnce(fail('Not yours', 404));
    expect(await store.delete('a')).toBe('Not yours');
    expect(store.data.value).toHaveLength(3);
    const fresh = store.createNew();
    expect(await store.delete(fresh.id)).toBeUndefined();
    expect(service.deleteWorkspace).toHaveBeenCalledTimes(1);
    expect(store.data.value).toHaveLength(3);
    expect(await store.delete('unknown')).toBeUndefined();
  });

  it('converting inserts the template at the top and selects it; the source is unchanged', async () => {
    const { store, service } = makeStore(list(), 'a');
    await store.refresh();
    service.convertToTemplate.mockResolvedValueOnce(fail('Forbidden', 403));
    expect(await store.convertToTemplate('a', { name: 'N', description: 'D', flag: '' })).toBe('Forbidden');
    expect(store.data.value).toHaveLength(3);
    expect(await store.convertToTemplate('a', { name: 'N', description: 'D', flag: 'syariah' })).toBeUndefined();
    expect(store.data.value.map((w) => w.id)).toEqual(['tpl-new', 't1', 'a', 'b']);
    expect(store.selectedValue.value).toBe('tpl-new');
    expect(store.data.value[2]).toEqual({ ...ws('a'), isTemplate: false, isNew: false, unsaved: false });
  });

  it('converting right after a move saves the source first (a save already out is waited for), then converts', async () => {
    const { store, service, holdAnswers, answer, pending } = makeStore([ws('a', [widget('w1', 10)])], 'a');
    await store.refresh();
    store.updateWidget('w1', (w) => ({ ...w, x: 300 }));
    store.setSaveTimer();
    const converted = store.convertToTemplate('a', { name: 'N', description: 'D', flag: '' });
    await vi.advanceTimersByTimeAsync(0);
    expect(service.saveWorkspace).toHaveBeenCalledOnce();
    expect(service.saveWorkspace.mock.calls[0]![0].widgets[0]).toMatchObject({ id: 'w1', x: 300 });
    expect(await converted).toBeUndefined();
    expect(service.saveWorkspace.mock.invocationCallOrder[0]).toBeLessThan(service.convertToTemplate.mock.invocationCallOrder[0]!);

    // A save already out: the conversion waits for its answer; a failed save is told and nothing converts.
    store.select('a');
    store.updateWidget('w1', (w) => ({ ...w, x: 400 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    holdAnswers();
    const out = store.save('a');
    const again = store.convertToTemplate('a', { name: 'N', description: 'D', flag: '' });
    await vi.advanceTimersByTimeAsync(0);
    expect(pending.map((p) => p.method)).toEqual(['saveWorkspace']);
    holdAnswers(false);
    answer(fail('Database down'));
    expect(await out).toBe('Database down');
    expect(await again).toBe('Database down');
    expect(service.convertToTemplate).toHaveBeenCalledOnce();
  });

  it('a save answered with a revision more than one past the one this window read tells that another window changed it', async () => {
    const { store, service } = makeStore([ws('a', [widget('w1', 10)], { revision: 4 } as Partial<Workspace>)], 'a');
    const notices: string[] = [];
    const stop = followWorkspaces(store, { showError: vi.fn(), showNotice: (m) => notices.push(m) });
    await vi.advanceTimersByTimeAsync(0);
    const answerWith = (revision: number) =>
      service.saveWorkspace.mockImplementationOnce(async (b) => ok({ id: b.id, name: b.name, widgets: b.widgets, revision }) as never);
    // Our own save only: one past.
    answerWith(5);
    store.updateWidget('w1', (w) => ({ ...w, x: 100 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(1);
    expect(notices).toEqual([]);
    // Another window saved revision 6 meanwhile: ours answers 7.
    answerWith(7);
    store.updateWidget('w1', (w) => ({ ...w, x: 200 }));
    store.setSaveTimer();
    await vi.advanceTimersByTimeAsync(3000);
    expect(service.saveWorkspace).toHaveBeenCalledTimes(2);
    expect(notices).toEqual(['Another window changed this workspace: this window\'s version was saved over it']);
    stop();
  });

  it('leaving would lose: a big unsaved body, an edit after the body of a save already out, a changed new workspace or template', async () => {
    const big = { note: 'x'.repeat(70 * 1024) };
    const { store, holdAnswers, answer } = makeStore([ws('a', [widget('w1', 10)]), ws('b', [widget('w2', 10, { data: big })]), ws('t', [widget('w3', 10)], { isTemplate: true })], 'a');
    await store.refresh();
    const budget = 64 * 1024;
    expect(store.leaveWouldLose(budget)).toBe(false);
    // A small edit on its timer fits.
    store.updateWidget('w1', (w) => ({ ...w, x: 10 }));
    store.setSaveTimer();
    expect(store.leaveWouldLose(budget)).toBe(false);
    await vi.advanceTimersByTimeAsync(3000);
    // A save out, then another edit: that edit would go only after the answer.
    holdAnswers();
    const out = store.save('a');
    expect(store.leaveWouldLose(budget)).toBe(false);
    store.updateWidget('w1', (w) => ({ ...w, x: 20 }));
    expect(store.leaveWouldLose(budget)).toBe(true);
    answer();
    await vi.advanceTimersByTimeAsync(0);
    answer();
    await out;
    holdAnswers(false);
    expect(store.leaveWouldLose(budget)).toBe(false);
    // A workspace too big to outlive the page.
    store.select('b');
    store.updateWidget('w2', (w) => ({ ...w, x: 10 }));
    store.setSaveTimer();
    expect(store.leaveWouldLose(budget)).toBe(true);
    store.dispose();
    // A blank new workspace loses nothing; one with a widget does.
    const { store: other } = makeStore([ws('t', [widget('w3', 10)], { isTemplate: true })], 't');
    await other.refresh();
    const fresh = other.createNew();
    expect(other.leaveWouldLose(budget)).toBe(false);
    other.select(fresh.id);
    other.addSelectedWidget('order_book', undefined, { w: 300, h: 300 });
    expect(other.leaveWouldLose(budget)).toBe(true);
    // A changed template waits for "Save".
    other.select('t');
    other.updateWidget('w3', (w) => ({ ...w, x: 50 }));
    other.setSaveTimer();
    await other.delete(fresh.id);
    expect(other.leaveWouldLose(budget)).toBe(true);
    other.dispose();
  });

  it('renaming: a new workspace locally only; a saved one through the server, taking name, description and flags', async () => {
    const { store, service } = makeStore(list(), 'a');
    await store.refresh();
    const fresh = store.createNew();
    expect(await store.updateMeta(fresh.id, { name: 'Mine' })).toBeUndefined();
    expect(service.updateMeta).not.toHaveBeenCalled();
    expect(store.data.value.at(-1)!.name).toBe('Mine');
    service.updateMeta.mockResolvedValueOnce(fail('Name taken', 400));
    expect(await store.updateMeta('t1', { name: 'X', description: 'Y', flag: 'regular' })).toBe('Name taken');
    expect(store.data.value[0]!.name).toBe('W t1');
    expect(await store.updateMeta('t1', { name: 'X', description: 'Y', flag: 'regular' })).toBeUndefined();
    expect(service.updateMeta.mock.calls.at(-1)).toEqual(['t1', true, { name: 'X', description: 'Y', flag: 'regular' }, undefined]);
    expect(store.data.value[0]).toMatchObject({ name: 'X', description: 'Y', viewFlag: 'regular' });
  });
});

describe('adding widgets', () => {
  it.each([
    { size: { w: 325, h: 396 }, view: { width: 1600, height: 900 }, at: { x: 637.5, y: 252 } },
    { size: { w: 900, h: 600 }, view: { width: 800, height: 500 }, at: { x: 0, y: 0 } },
    { size: { w: 621, h: 616 }, view: { width: 1024, height: 600 }, at: { x: 201.5, y: 0 } },
  ])('centerOnWindow($size.w, $size.h) in $view.width x $view.height is $at', ({ size, view, at }) => {
    expect(centerOnWindow(size.w, size.h, view)).toEqual(at);
  });

  it('adds a new widget in the middle, on top, and starts the timer; without a selection nothing', async () => {
    const { store } = makeStore([ws('a', [widget('a1', 10), widget('a2', 14)])]);
    store.addSelectedWidget('order_book', {}, { w: 325, h: 396 });
    await store.refresh();
    store.addSelectedWidget('order_book', { share: 'ANTM' }, { w: 325, h: 396 });
    const added = store.selected.value!.widgets[2]!;
    expect(added).toEqual({ id: 'local-1', name: 'order_book', data: { share: 'ANTM' }, isNew: true, x: 637.5, y: 252, w: 325, h: 396, z: 15 });
    expect(store.lastFrontWidget.value).toBe('local-1');
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value?.unsaved).toBe(true);
  });
});

describe('a new workspace after its first save', () => {
  type Edit = (store: WorkspaceStore) => void;
  const drag: Edit = (store) => {
    store.updateWidget(store.selected.value!.widgets[0]!.id, (w) => ({ ...w, x: w.x + 50 }));
    store.setSaveTimer();
  };
  const add: Edit = (store) => store.addSelectedWidget('chart', undefined, { w: 300, h: 200 });
  const close: Edit = (store) => {
    store.removeWidget(store.selected.value!.widgets.at(-1)!.id);
    store.setSaveTimer();
  };
  const raise: Edit = (store) => store.bringToFront(store.selected.value!.widgets[0]!.id);
  const place = (store: WorkspaceStore) => store.selected.value!.widgets.map(({ id, x, z }) => ({ id, x, z }));

  it.each([
    { during: [], after: [drag] },
    { during: [], after: [add] },
    { during: [drag], after: [drag] },
    { during: [add], after: [close] },
    { during: [raise], after: [drag] },
    { during: [drag, raise], after: [add, drag] },
  ])('edits during the save: $during.length, after it: $after.length; Save comes back and stores the layout shown', async ({ during, after }) => {
    const { store, service, holdAnswers, answer, pending } = makeStore([]);
    const stop = followWorkspaces(store, { showError: (m) => expect.fail(m) });
    await vi.advanceTimersByTimeAsync(0);
    store.select(store.createNew().id);
    store.addSelectedWidget('order_book', undefined, { w: 300, h: 200 });
    store.addSelectedWidget('order_book', undefined, { w: 300, h: 200 });
    holdAnswers();
    void store.saveSelected();
    for (const edit of during) edit(store);
    const shownBefore = place(store);
    while (pending.length) {
      answer();
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(store.selected.value).toMatchObject({ id: 'server-1', isNew: false, unsaved: false });
    expect(place(store)).toEqual(shownBefore);

    for (const edit of after) edit(store);
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value?.unsaved).toBe(true);
    expect(pending).toHaveLength(1);
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(store.selected.value?.unsaved).toBe(false);
    const last = service.saveWorkspace.mock.calls.at(-1)![0];
    expect(last.id).toBe('server-1');
    expect(last.widgets.map(({ id, x }) => ({ id, x }))).toEqual(place(store).map(({ id, x }) => ({ id, x })));
    expect(store.data.value).toHaveLength(1);
    stop();
  });
});
