import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failureText } from '../session/api/failureText';
import { HELD_REQUEST_BOUND_MS } from '../shell/modal/modalStack';
import { settable } from '../shell/store';
import { heldDialog, passTheBound, stubHangingFetch } from '../test-support/hangingFetch';
import { deleteFromPicker, submitMeta, uploadThumbnail, type PickerDeps } from './pickerActions';
import { followWorkspaces, saveTemplateChoice, showSave } from './topBarRules';
import { createWatchlistService } from './watchlist/watchlistService';
import { createWorkspaceService } from './workspaceService';
import { SAVE_DELAY_MS, WorkspaceStore } from './WorkspaceStore';

const FAILED = failureText(undefined);
const meta = { name: 'Renamed', description: 'D', flag: 'regular' };

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function setUp() {
  // What the server holds; a case changes it where the server applied the request whose answer is lost.
  const server: { id: string; name: string; widgets: never[]; image?: string }[] = [{ id: 'w1', name: 'Mine', widgets: [] }];
  const net = stubHangingFetch((path, method) =>
    method === 'GET' && path === '/workspace/workspaces' ? { data: structuredClone(server), message: 'ok' } : undefined,
  );
  const service = createWorkspaceService();
  const store = new WorkspaceStore({ service, lastUsed: settable('w1'), newId: () => 'local-1', viewport: () => ({ width: 1600, height: 900 }) });
  expect(await store.refresh()).toBeUndefined();
  const dialog = heldDialog();
  const errors: string[] = [];
  const deps: PickerDeps = {
    store,
    currentPath: () => '/',
    goto: () => {},
    close: () => {},
    confirm: async () => true,
    setBusy: () => {},
    error: (m) => errors.push(m),
    warning: (m) => errors.push(m),
    hold: (task) => dialog.stack.whileHeld(dialog.id, task),
  };
  const held = <T>(task: (signal: AbortSignal) => Promise<T>) => dialog.stack.whileHeld(dialog.id, task);
  return { net, server, service, store, dialog, errors, deps, held };
}

describe('a held workspace dialog whose request never answers', () => {
  type Setup = Awaited<ReturnType<typeof setUp>>;
  const cases: [string, (s: Setup) => Promise<unknown>, string][] = [
    [
      'Copy as My Workspace, for a new workspace',
      (s) => {
        s.store.selectedValue.set(s.store.createNew().id);
        return s.held((signal) => saveTemplateChoice(s.store, false, { setBusy: () => {}, error: (m) => s.errors.push(m) }, signal));
      },
      'POST /workspace/workspaces',
    ],
    ["the picker's delete", (s) => deleteFromPicker(s.deps, s.store.data.value[0]!), 'DELETE /workspace/workspaces/w1'],
    ['the rename form', (s) => s.held((signal) => submitMeta(s.deps, s.store.data.value[0]!, false, meta, signal)), 'PUT /workspace/workspaces/w1/rename'],
    ['the template form', (s) => s.held((signal) => submitMeta(s.deps, s.store.data.value[0]!, true, meta, signal)), 'POST /workspace/workspaces/w1/to-template'],
    ['the thumbnail upload', (s) => s.held((signal) => s.service.uploadThumbnail('w1', new Blob(['x']), signal)), 'POST /workspace/workspaces/template/w1/thumbnail'],
    ['a new favorites list', (s) => s.held((signal) => createWatchlistService().create({ name: 'L', items: [], sortBy: '' }, signal)), 'POST /workspace/watchlist'],
    ['a favorites rename', (s) => s.held((signal) => createWatchlistService().rename('f1', 'L', signal)), 'PUT /workspace/watchlist/f1/rename'],
  ];

  it.each(cases)('%s: at the bound its request is aborted, the dialog is free, the failure told, the page as before', async (_name, run, request) => {
    const s = await setUp();
    const outcome = run(s);
    const before = structuredClone(s.store.data.value);
    const result = await passTheBound(s.dialog, s.net.sent, outcome, request);
    // A service call answers the failure; the stores' callers tell it with the common failure text.
    if (result && typeof result === 'object') expect(failureText(result as { message?: unknown })).toBe(FAILED);
    else expect(s.errors).toEqual([FAILED]);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.store.data.value).toEqual(before);
  });

  it('a save the timer started and the template form then joins is aborted at the bound as its own would be', async () => {
    const s = await setUp();
    const stop = followWorkspaces(s.store, { showError: (m) => s.errors.push(m) });
    s.store.addSelectedWidget('Chart', undefined, { w: 300, h: 200 });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(s.net.sent.at(-1)!.line).toBe('POST /workspace/workspaces');
    const edited = structuredClone(s.store.data.value);
    // The form's convert waits on the save already out before it sends its own request.
    const outcome = s.held((signal) => submitMeta(s.deps, s.store.data.value[0]!, true, meta, signal));
    expect(await passTheBound(s.dialog, s.net.sent, outcome, 'POST /workspace/workspaces')).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.errors).toContain(FAILED);
    expect(s.store.data.value).toEqual(edited);
    expect(showSave(s.store.selected.value)).toBe(true);
    stop();
    s.store.dispose();
  });

  it('a thumbnail upload whose answer is lost shows the thumbnail the server stored once the list is read again', async () => {
    const s = await setUp();
    const outcome = s.held((signal) => uploadThumbnail(s.store, s.service, 'w1', new Blob(['x']), signal));
    await vi.advanceTimersByTimeAsync(0);
    s.server[0]!.image = '/thumbnails/w1.png';
    expect((await passTheBound(s.dialog, s.net.sent, outcome, 'POST /workspace/workspaces/template/w1/thumbnail')).success).toBe(false);
    await vi.waitFor(() => expect(s.store.data.value[0]!.image).toBe('/thumbnails/w1.png'));
  });

  const applied: [string, (s: Setup) => Promise<unknown>, (server: Setup['server']) => void, [string, string][]][] = [
    [
      'a new workspace the server made is taken in beside the one shown',
      (s) => {
        s.store.selectedValue.set(s.store.createNew().id);
        return s.held((signal) => saveTemplateChoice(s.store, false, { setBusy: () => {}, error: (m) => s.errors.push(m) }, signal));
      },
      (server) => server.push({ id: 'w2', name: 'Untitled', widgets: [] }),
      [['w1', 'Mine'], ['local-1', 'Untitled'], ['w2', 'Untitled']],
    ],
    ['a workspace the server deleted goes', (s) => deleteFromPicker(s.deps, s.store.data.value[0]!), (server) => server.splice(0), []],
    [
      'a workspace the server renamed takes the name',
      (s) => s.held((signal) => submitMeta(s.deps, s.store.data.value[0]!, false, meta, signal)),
      (server) => (server[0]!.name = meta.name),
      [['w1', meta.name]],
    ],
  ];

  it.each(applied)('the server applied it: %s, once the list is read again', async (_name, run, apply, shown) => {
    const s = await setUp();
    const outcome = run(s);
    await vi.advanceTimersByTimeAsync(0);
    apply(s.server);
    await vi.advanceTimersByTimeAsync(HELD_REQUEST_BOUND_MS);
    await outcome;
    await vi.waitFor(() => expect(s.store.data.value.map((w) => [w.id, w.name])).toEqual(shown));
    expect(s.net.sent.at(-1)!.line).toBe('GET /workspace/workspaces');
  });
});
