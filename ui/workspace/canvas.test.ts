import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../session/api/apiRequest';
import { lazyView } from '../shell/lazy/lazyView';
import { settable } from '../shell/store';
import { widgetHandlers } from './canvasHandlers';
import type { WidgetInstance, Workspace } from './types';
import WorkspaceCanvas from './WorkspaceCanvas.svelte';
import { widgetKinds } from './widgetKinds';
import type { WorkspaceService } from './workspaceService';
import { WorkspaceStore } from './WorkspaceStore';

const A: WidgetInstance = { id: 'A', name: 'test', x: 100, y: 50, w: 300, h: 200, z: 10 };
const B: WidgetInstance = { id: 'B', name: 'test', x: 600, y: 600, w: 325, h: 150, z: 12 };

async function storeWith(widgets: WidgetInstance[]) {
  const list: Workspace[] = [{ id: 'ws', name: 'Mine', widgets }];
  const service = { getWorkspaces: async () => ({ success: true, code: 200, data: structuredClone(list) }) as ApiResult<Workspace[]> } as unknown as WorkspaceService;
  const store = new WorkspaceStore({ service, lastUsed: settable(''), viewport: () => ({ width: 1600, height: 900 }) });
  await store.refresh();
  return store;
}

const record = (store: WorkspaceStore, id: string) => store.selected.value!.widgets.find((w) => w.id === id)!;
const drawn = (w: WidgetInstance) => w.name === 'test';

beforeAll(() => {
  // jsdom lacks it; the frame's scroll area uses it.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('canvas handlers', () => {
  it.each([
    { proposed: [405, 100], lands: [406, 100] },
    { proposed: [409, 100], lands: [409, 100] },
    { proposed: [395, 100], lands: [406, 100] },
    { proposed: [405, 300], lands: [405, 300] },
    { proposed: [200, 255], lands: [200, 256] },
  ])('B dragged to ($proposed) lands at ($lands)', async ({ proposed, lands }) => {
    const store = await storeWith([A, B]);
    const h = widgetHandlers(store, 'B', drawn);
    h.onMoveStart();
    h.onMove(proposed[0]!, proposed[1]!);
    expect([record(store, 'B').x, record(store, 'B').y]).toEqual(lands);
  });

  it('does not snap to a widget that is not drawn', async () => {
    const store = await storeWith([{ ...A, name: 'unknown_kind' }, B]);
    widgetHandlers(store, 'B', drawn).onMove(405, 100);
    expect(record(store, 'B').x).toBe(405);
  });

  it('a drag released at (-30, 10) ends at (0, 10) and starts the save timer; a click without movement starts none', async () => {
    const store = await storeWith([A, B]);
    const h = widgetHandlers(store, 'B', drawn);
    h.onMoveStart();
    h.onMoveEnd({ x: 600, y: 600 });
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.selected.value!.unsaved).toBe(false);
    h.onMoveStart();
    h.onMove(-30, 10);
    expect(record(store, 'B').x).toBe(-30);
    h.onMoveEnd({ x: 600, y: 600 });
    expect([record(store, 'B').x, record(store, 'B').y]).toEqual([0, 10]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value!.unsaved).toBe(true);
  });

  it('a drag brings the widget to the front unless it is already on top', async () => {
    const store = await storeWith([A, B]);
    widgetHandlers(store, 'B', drawn).onMoveStart();
    expect(record(store, 'B').z).toBe(12);
    widgetHandlers(store, 'A', drawn).onMoveStart();
    expect(record(store, 'A').z).toBe(13);
  });

  it('a click raises, except the top widget once one was raised', async () => {
    const store = await storeWith([A, B]);
    const b = widgetHandlers(store, 'B', drawn);
    b.onclick();
    expect([record(store, 'B').z, store.lastFrontWidget.value]).toEqual([13, 'B']);
    b.onclick();
    expect(record(store, 'B').z).toBe(13);
  });

  it('resizing to a new size sets it, raises and starts the timer; the same size changes nothing', async () => {
    const store = await storeWith([A, B]);
    const a = widgetHandlers(store, 'A', drawn);
    a.onResize(300, 200);
    expect(record(store, 'A').z).toBe(10);
    a.onResize(320, 240);
    expect(record(store, 'A')).toMatchObject({ w: 320, h: 240, z: 13 });
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value!.unsaved).toBe(true);
  });

  it('closing removes the widget and settings changes are applied to the old settings; both start the timer', async () => {
    const store = await storeWith([{ ...A, data: { share: 'ANTM', channel: '3' } }, B]);
    widgetHandlers(store, 'A', drawn).onDataChange((old) => ({ ...old, share: 'BBCA' }));
    expect(record(store, 'A').data).toEqual({ share: 'BBCA', channel: '3' });
    widgetHandlers(store, 'A', drawn).onDataChange({ tab: 1 });
    expect(record(store, 'A').data).toEqual({ tab: 1 });
    widgetHandlers(store, 'B', drawn).onclose();
    expect(store.selected.value!.widgets.map((w) => w.id)).toEqual(['A']);
    await vi.advanceTimersByTimeAsync(3000);
    expect(store.selected.value!.unsaved).toBe(true);
  });
});

describe('settings written as a widget goes with its workspace', () => {
  it('land in the workspace left, which is saved at once, and leave the new one untouched', async () => {
    const list: Workspace[] = [
      { id: 'ws', name: 'Mine', widgets: [{ ...A, data: { channel: '1' } }] },
      { id: 'other', name: 'Other', widgets: [{ ...B }] },
    ];
    const saveWorkspace = vi.fn(async (b: { id?: string; name: string; widgets: WidgetInstance[] }) => ({ success: true, code: 200, data: b }) as ApiResult<Workspace>);
    const service = { getWorkspaces: async () => ({ success: true, code: 200, data: structuredClone(list) }), saveWorkspace } as unknown as WorkspaceService;
    const store = new WorkspaceStore({ service, lastUsed: settable('ws'), viewport: () => ({ width: 1600, height: 900 }) });
    await store.refresh();
    const { followWorkspaces } = await import('./topBarRules');
    const stop = followWorkspaces(store, { showError: vi.fn() });
    await vi.advanceTimersByTimeAsync(0);
    const handlers = widgetHandlers(store, 'A', drawn);
    store.select('other');
    handlers.onDataChange((old) => ({ ...old, companies: [{ code: 'BBCA' }] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(saveWorkspace).toHaveBeenCalledTimes(1);
    expect(saveWorkspace.mock.calls[0]![0]).toMatchObject({ id: 'ws', widgets: [{ id: 'A', data: { channel: '1', companies: [{ code: 'BBCA' }] } }] });
    expect(store.selected.value).toMatchObject({ id: 'other', unsaved: false, widgets: [{ id: 'B' }] });
    stop();
  });
});

describe('WorkspaceCanvas and WidgetFrame', () => {
  const mounted: ReturnType<typeof mount>[] = [];
  beforeEach(() => widgetKinds.set('test', { element: lazyView(() => import('./TestWidget.test-view.svelte')), label: 'Test', group: 'market', defaultSize: { w: 325, h: 396 } }));
  afterEach(() => {
    widgetKinds.delete('test');
    mounted.splice(0).forEach((m) => void unmount(m));
    document.body.innerHTML = '';
  });

  async function render(store: WorkspaceStore) {
    const target = document.createElement('div');
    document.body.appendChild(target);
    mounted.push(mount(WorkspaceCanvas, { target, props: { store } }));
    // The kind's code arrives, then the frame shows its header and body after 100 ms.
    await vi.advanceTimersByTimeAsync(0);
    await vi.dynamicImportSettled();
    flushSync();
    return target;
  }

  it('draws widgets of known kinds only, shows the empty state without any, and keeps the others in the record', async () => {
    const store = await storeWith([{ ...A, name: 'not_built_yet' }]);
    const root = await render(store);
    expect(root.querySelector('[data-testid="workspace-empty"]')).not.toBeNull();
    expect(root.querySelectorAll('[data-testid="widget-frame"]')).toHaveLength(0);
    store.addSelectedWidget('test', { share: 'ANTM' }, { w: 325, h: 396 });
    await vi.dynamicImportSettled();
    flushSync();
    expect(root.querySelectorAll('[data-testid="widget-frame"]')).toHaveLength(1);
    expect(root.querySelector('[data-testid="workspace-empty"]')).toBeNull();
    expect(store.selected.value!.widgets.map((w) => w.name)).toEqual(['not_built_yet', 'test']);
  });

  it('draws the frame at its place, shows header and body after 100 ms, and grows a small record to the minimum', async () => {
    const store = await storeWith([{ ...A, w: 100, h: 100 }]);
    const root = await render(store);
    const frame = root.querySelector<HTMLElement>('[data-testid="widget-frame"]')!;
    expect(frame.style.left).toBe('100px');
    expect(frame.style.zIndex).toBe('11');
    expect(root.querySelector('[data-testid="widget-header"]')).toBeNull();
    await vi.advanceTimersByTimeAsync(100);
    flushSync();
    expect(root.querySelector('[data-testid="widget-header"]')).not.toBeNull();
    expect(record(store, 'A')).toMatchObject({ w: 230, h: 180 });
    expect(frame.style.width).toBe('230px');
  });

  it('moves the dragged frame by a transform and writes its place at the drop; the record follows every move', async () => {
    const store = await storeWith([A, B]);
    const root = await render(store);
    await vi.advanceTimersByTimeAsync(100);
    flushSync();
    const frameB = root.querySelector<HTMLElement>('[data-widget-id="B"]')!;
    frameB.getBoundingClientRect = () => ({ left: 600, top: 600, right: 925, bottom: 750, width: 325, height: 150, x: 600, y: 600 }) as DOMRect;
    const header = frameB.querySelector<HTMLElement>('[data-testid="widget-header"]')!;
    header.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, clientX: 610, clientY: 605 }));
    document.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: 415, clientY: 105 }));
    flushSync();
    expect(record(store, 'B')).toMatchObject({ x: 406, y: 100 });
    expect([frameB.style.left, frameB.style.top]).toEqual(['600px', '600px']);
    expect(frameB.style.transform).toBe('translate(-194px, -500px)');
    document.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: 1010, clientY: 805 }));
    flushSync();
    expect(record(store, 'B')).toMatchObject({ x: 1000, y: 800 });
    expect(frameB.style.transform).toBe('translate(400px, 200px)');
    document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    flushSync();
    expect([frameB.style.left, frameB.style.top, frameB.style.transform]).toEqual(['1000px', '800px', '']);
  });

  it('drags by the header through document mouse events, and closes with the close button', async () => {
    const store = await storeWith([A, B]);
    const root = await render(store);
    await vi.advanceTimersByTimeAsync(100);
    flushSync();
    const frameB = root.querySelector<HTMLElement>('[data-widget-id="B"]')!;
    frameB.getBoundingClientRect = () => ({ left: 600, top: 600, right: 925, bottom: 750, width: 325, height: 150, x: 600, y: 600 }) as DOMRect;
    const header = frameB.querySelector<HTMLElement>('[data-testid="widget-header"]')!;
    header.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, clientX: 610, clientY: 605 }));
    document.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: 415, clientY: 105 }));
    document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    flushSync();
    expect(record(store, 'B')).toMatchObject({ x: 406, y: 100 });
    expect(frameB.style.left).toBe('406px');
    frameB.querySelector<HTMLElement>('[aria-label="Close widget"]')!.click();
    flushSync();
    expect(root.querySelector('[data-widget-id="B"]')).toBeNull();
    expect(store.selected.value!.widgets.map((w) => w.id)).toEqual(['A']);
  });
});
