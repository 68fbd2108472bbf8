import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { CIPHER_PASSPHRASE } from '../shell/config';
import { settable } from '../shell/store';
import { setApiBaseUrl } from '../session/api/apiRequest';
import { encryptPassword } from '../session/crypto/encryptPassword';
import { identityService } from '../session/identity/identityService';
import { sessionStore } from '../session/sessionStore';
import { DEMO_USER, startSim, type RunningSim } from '../test-support/sim';
import { workspaceService } from './workspaceService';
import { WorkspaceStore } from './WorkspaceStore';

const RESEARCH_USER = { username: 'rina', password: 'Rina@2025' };
let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(() => sim.reset());

async function signIn(user: { username: string; password: string } = DEMO_USER) {
  const login = await identityService.login({ username: user.username, password: encryptPassword(user.password, CIPHER_PASSPHRASE) });
  expect(login.success, login.message).toBe(true);
  sessionStore.setAuth(login.data!);
}

/** A window's store; `lastUsed` shared between "windows" the way local storage is. */
const windowStore = (lastUsed = settable('')) =>
  new WorkspaceStore({ service: workspaceService, lastUsed, viewport: () => ({ width: 1600, height: 900 }), saveDelayMs: 1 });

const marked = (store: WorkspaceStore) =>
  new Promise<void>((resolve) => {
    store.setSaveTimer();
    setTimeout(resolve, 10);
  });

describe('workspaces through the back end', () => {
  it('a new workspace is saved with its widget, and a later window finds it where it was', async () => {
    await signIn();
    const lastUsed = settable('');
    const store = windowStore(lastUsed);
    expect(await store.refresh()).toBeUndefined();
    // Only the templates at first: the first template is selected.
    expect(store.selected.value?.isTemplate).toBe(true);
    const fresh = store.createNew();
    store.select(fresh.id);
    lastUsed.set(fresh.id);
    store.addSelectedWidget('order_book', { share: 'BKNU' }, { w: 325, h: 396 });
    const widgetId = store.selected.value!.widgets[0]!.id;
    store.updateWidget(widgetId, (w) => ({ ...w, x: 406, y: 100 }));
    expect(await store.saveSelected()).toBeUndefined();
    const saved = store.selected.value!;
    expect(saved.id).not.toBe(fresh.id);
    expect(saved).toMatchObject({ name: 'Untitled', isNew: false, unsaved: false });
    lastUsed.set(saved.id);

    const later = windowStore(lastUsed);
    expect(await later.refresh()).toBeUndefined();
    expect(later.selectedValue.value).toBe(saved.id);
    expect(later.selected.value!.widgets).toEqual([
      expect.objectContaining({ id: widgetId, name: 'order_book', x: 406, y: 100, w: 325, h: 396, data: { share: 'BKNU' } }),
    ]);

    expect(await later.updateMeta(saved.id, { name: 'Banks' })).toBeUndefined();
    expect(await later.delete(saved.id)).toBeUndefined();
    const again = windowStore();
    await again.refresh();
    expect(again.data.value.some((w) => w.id === saved.id)).toBe(false);
  });

  it('a changed template is copied as "Copy <name>" and the template stays as it was on the server', async () => {
    await signIn();
    const store = windowStore();
    await store.refresh();
    const template = store.selected.value!;
    const first = template.widgets[0]!;
    store.updateWidget(first.id, (w) => ({ ...w, x: first.x + 50 }));
    await marked(store);
    expect(store.selected.value!.unsaved).toBe(true);
    expect(await store.saveSelected()).toBeUndefined();
    expect(store.data.value[0]).toMatchObject({ name: `Copy ${template.name}`, isTemplate: false });
    expect(store.selectedValue.value).toBe(store.data.value[0]!.id);

    const other = windowStore();
    await other.refresh();
    expect(other.data.value.find((w) => w.id === template.id)!.widgets[0]!.x).toBe(first.x);
    expect(other.data.value.find((w) => w.name === `Copy ${template.name}`)!.widgets[0]!.x).toBe(first.x + 50);
  });

  it('a research user turns a workspace into a template, edits its marks, updates it for everyone and deletes it', async () => {
    await signIn(RESEARCH_USER);
    const store = windowStore();
    await store.refresh();
    const fresh = store.createNew('Mine');
    store.select(fresh.id);
    expect(await store.saveSelected()).toBeUndefined();
    const own = store.selected.value!;
    expect(await store.convertToTemplate(own.id, { name: 'Shared', description: 'For all', flag: 'syariah' })).toBeUndefined();
    const template = store.selected.value!;
    expect(template).toMatchObject({ name: 'Shared', isTemplate: true });
    expect(store.data.value[0]!.id).toBe(template.id);

    expect(await store.updateMeta(template.id, { name: 'Shared LQ45', description: 'Liquid stocks', flag: 'syariah|regular' })).toBeUndefined();
    store.addSelectedWidget('order_book', { share: 'ARSA' }, { w: 325, h: 396 });
    await marked(store);
    expect(await store.saveSelected(true)).toBeUndefined();

    await signIn();
    const plain = windowStore();
    await plain.refresh();
    expect(plain.data.value.find((w) => w.id === template.id)).toMatchObject({
      name: 'Shared LQ45',
      description: 'Liquid stocks',
      viewFlag: 'syariah|regular',
      widgets: [expect.objectContaining({ name: 'order_book', data: { share: 'ARSA' } })],
    });

    await signIn(RESEARCH_USER);
    expect(await store.delete(template.id)).toBeUndefined();
    const after = windowStore();
    await after.refresh();
    expect(after.data.value.some((w) => w.id === template.id)).toBe(false);
  });
});
