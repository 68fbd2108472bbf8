import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  anchorPoint,
  closeContextMenu,
  contextMenu,
  menuAnchor,
  menuPlacement,
  openContextMenu,
  type ContextMenuItem,
} from './contextMenu';
import { attachContextMenu, triggerEventName } from './attachContextMenu';

const items = (n: number): ContextMenuItem[] =>
  Array.from({ length: n }, (_, i) => ({ label: `Item ${i}`, onClick: vi.fn() }));

describe('context menu anchor', () => {
  it('anchors on the node unless the position asks for the pointer', () => {
    const rect = { right: 300, top: 100, bottom: 140, height: 40 };
    const pointer = { x: 5, y: 6 };
    expect(anchorPoint(rect, pointer)).toEqual({ x: 300, y: 120 });
    expect(anchorPoint(rect, pointer, 'relative', 'bottom')).toEqual({ x: 300, y: 140 });
    expect(anchorPoint(rect, pointer, 'pointer')).toEqual(pointer);
  });
});

describe('context menu anchor on its element', () => {
  it('keeps the opening point at the same place on the element as the element moves; without one, the point', () => {
    const node = document.createElement('button');
    let rect = { left: 900, top: 600 };
    node.getBoundingClientRect = () => ({ ...rect, right: rect.left + 24, bottom: rect.top + 24, width: 24, height: 24, x: rect.left, y: rect.top }) as DOMRect;
    const anchor = menuAnchor({ point: { x: 924, y: 612 }, items: items(3), origin: node });
    if (!('at' in anchor)) throw new Error('a point on the element');
    expect(anchor.of).toBe(node);
    expect(anchor.at()).toEqual({ x: 924, y: 612 });
    rect = { left: 600, top: 450 };
    expect(anchor.at()).toEqual({ x: 624, y: 462 });
    expect(menuAnchor({ point: { x: 5, y: 6 }, items: items(1) })).toEqual({ x: 5, y: 6 });
  });
});

describe('context menu side', () => {
  const window = { width: 1000, height: 700 };
  it.each([
    // Four items need (4 + 2) x 30 = 180 px below; the width 170 px to the right.
    [{ x: 100, y: 519 }, 4, 'bottom-start'],
    [{ x: 100, y: 520 }, 4, 'top-start'],
    [{ x: 100, y: 550 }, 4, 'top-start'],
    [{ x: 830, y: 100 }, 4, 'bottom-end'],
    [{ x: 829, y: 100 }, 4, 'bottom-start'],
    [{ x: 850, y: 610 }, 1, 'top-end'],
    [{ x: 850, y: 609 }, 1, 'bottom-end'],
  ])('at %o with %i items it opens %s', (point, n, side) => {
    expect(menuPlacement(point, n, window)).toBe(side);
  });
});

describe('context menu state and action', () => {
  afterEach(() => closeContextMenu());

  it('replaces an open menu and ignores an empty list', () => {
    openContextMenu({ x: 1, y: 2 }, items(2));
    openContextMenu({ x: 3, y: 4 }, items(3));
    expect(get(contextMenu)).toMatchObject({ point: { x: 3, y: 4 } });
    expect(get(contextMenu)!.items).toHaveLength(3);
    openContextMenu({ x: 9, y: 9 }, []);
    expect(get(contextMenu)!.point).toEqual({ x: 3, y: 4 });
  });

  it.each([
    ['context', 'contextmenu'],
    ['dbclick', 'dblclick'],
    ['click', 'click'],
    [undefined, 'click'],
  ] as const)('trigger %s listens for %s', (trigger, event) => {
    expect(triggerEventName(trigger)).toBe(event);
  });

  it('opens from the node on its trigger, prevents the default and stops propagation unless asked', () => {
    const parent = document.createElement('div');
    const node = document.createElement('button');
    parent.appendChild(node);
    document.body.appendChild(parent);
    node.getBoundingClientRect = () => ({ right: 200, top: 50, bottom: 70, height: 20 }) as DOMRect;
    const parentSaw = vi.fn();
    parent.addEventListener('contextmenu', parentSaw);

    const list = items(2);
    const handle = attachContextMenu(node, { trigger: 'context', opts: () => list }) as {
      update: (o: object) => void;
      destroy: () => void;
    };
    const ev = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 7, clientY: 8 });
    node.dispatchEvent(ev);
    expect(ev.defaultPrevented).toBe(true);
    expect(parentSaw).not.toHaveBeenCalled();
    expect(get(contextMenu)).toEqual({ point: { x: 200, y: 60 }, items: list, origin: node });

    // Updating the options re-binds: now a single click at the pointer, propagating.
    closeContextMenu();
    handle.update({ trigger: 'click', opts: list, propagation: true, position: 'pointer' });
    node.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    expect(get(contextMenu)).toBeNull();
    const click = new MouseEvent('click', { bubbles: true, cancelable: true, clientX: 7, clientY: 8 });
    const parentClick = vi.fn();
    parent.addEventListener('click', parentClick);
    node.dispatchEvent(click);
    expect(parentClick).toHaveBeenCalled();
    expect(get(contextMenu)!.point).toEqual({ x: 7, y: 8 });

    handle.destroy();
    parent.remove();
  });
});
