import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '@floating-ui/dom';
import { closeModalById, openModal, type ModalView } from '../modal/modalStack';
import { floating, type FloatingOptions } from './floating';
import { openFloating } from './layer';
import { placeFloating, type PlaceOptions } from './place';

type Rect = { x: number; y: number; width: number; height: number };
const W = 1600;
const H = 900;

function withRect<T extends HTMLElement>(el: T, r: Rect): T {
  el.getBoundingClientRect = () => new DOMRect(r.x, r.y, r.width, r.height);
  return el;
}

/** A window of `view` px with no scrolling: the positioning library measures through these. */
const windowOf = (view: { width: number; height: number }): Partial<Platform> => ({
  getElementRects: ({ reference, floating: box }) => {
    const a = reference.getBoundingClientRect();
    const b = (box as HTMLElement).getBoundingClientRect();
    return { reference: { x: a.x, y: a.y, width: a.width, height: a.height }, floating: { x: 0, y: 0, width: b.width, height: b.height } };
  },
  getDimensions: (el) => {
    const b = (el as HTMLElement).getBoundingClientRect();
    return { width: b.width, height: b.height };
  },
  getClippingRect: () => ({ x: 0, y: 0, width: view.width, height: view.height }),
  getOffsetParent: () => window,
  isElement: () => false,
  getDocumentElement: () => document.documentElement,
  convertOffsetParentRelativeRectToViewportRelativeRect: ({ rect }) => rect,
  getScale: () => ({ x: 1, y: 1 }),
  isRTL: () => false,
});

const anchorAt = (x: number, y: number, width = 24, height = 24) => withRect(document.createElement('button'), { x, y, width, height });
const box = (width: number, height: number) => withRect(document.createElement('div'), { x: 0, y: 0, width, height });

const MENU: PlaceOptions = { placement: 'bottom-start', fallbacks: ['bottom-end', 'top-start', 'top-end'] };
const POPUP: PlaceOptions = { placement: 'left-start', fallbacks: ['right-start'], gap: 2 };

describe('floating layer placement', () => {
  it.each([
    // [case, anchor, box size, options, window, expected x, y, side]
    ['menu: below its trigger, left edges aligned', anchorAt(100, 100), [128, 60], MENU, { width: W, height: H }, [100, 128, 'bottom-start']],
    ['menu at the bottom edge: opens upwards', anchorAt(100, 860), [128, 60], MENU, { width: W, height: H }, [100, 796, 'top-start']],
    ['menu at the right edge: right edges aligned', anchorAt(1570, 100), [128, 60], MENU, { width: W, height: H }, [1466, 128, 'bottom-end']],
    ['menu in the bottom-right corner: up and leftwards', anchorAt(1570, 860), [128, 60], MENU, { width: W, height: H }, [1466, 796, 'top-end']],
    ['taller than the room above and below: shifted inside', anchorAt(100, 400), [128, 880], MENU, { width: W, height: H }, [100, 16, 'bottom-start']],
    ['popup: left of its anchor', anchorAt(800, 100, 300, 400), [420, 300], POPUP, { width: W, height: H }, [378, 100, 'left-start']],
    ['popup by the left edge: on the right instead', anchorAt(100, 100, 300, 400), [420, 300], POPUP, { width: W, height: H }, [402, 100, 'right-start']],
    ['popup near the bottom: lifted to end 4 px above it', anchorAt(800, 850, 300, 40), [420, 300], POPUP, { width: W, height: H }, [378, 596, 'left-start']],
    ['popup in a window narrower than both sides: inside it', anchorAt(100, 100, 250, 40), [420, 300], POPUP, { width: 500, height: H }, [76, 100, 'right-start']],
    ['tooltip of the last row: above it', anchorAt(300, 876, 60, 20), [120, 24], { placement: 'bottom', gap: 6 }, { width: W, height: H }, [270, 846, 'top']],
    ['point in the corner (a context menu): up and leftwards', { x: 1590, y: 890 }, [170, 120], { ...MENU, gap: 0 }, { width: W, height: H }, [1420, 770, 'top-end']],
  ] as const)('%s', async (_name, anchor, [bw, bh], options, view, [x, y, side]) => {
    const placed = await placeFloating(anchor, box(bw, bh), options, windowOf(view));
    expect(placed).toEqual({ x, y, placement: side });
  });
});

const View = (() => {}) as unknown as ModalView;

describe('floating layer: closing', () => {
  const cleanups: Array<() => void> = [];
  afterEach(() => {
    cleanups.splice(0).forEach((f) => f());
    for (const e of [...openFloating()]) e.close();
    document.body.innerHTML = '';
  });

  /** A dialog as ModalHost draws it: a layer element carrying the dialog's id. */
  function dialog(): { id: string | number; layer: HTMLElement; inside: HTMLElement } {
    const id = openModal(View);
    const layer = document.createElement('div');
    layer.setAttribute('data-modal-layer', String(id));
    const inside = document.createElement('button');
    layer.appendChild(inside);
    document.body.appendChild(layer);
    cleanups.push(() => closeModalById(id));
    return { id, layer, inside };
  }
  function float(name: string, anchor: Element, extra: Partial<FloatingOptions> = {}) {
    const node = document.createElement('div');
    node.dataset.name = name;
    document.body.appendChild(node);
    const onClose = vi.fn();
    const handle = floating(node, { anchor, onClose, ...extra, follow: false }) as { destroy: () => void };
    cleanups.push(() => handle.destroy());
    return { node, onClose, destroy: () => handle.destroy() };
  }
  const press = (el: Element) => el.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
  const key = (type: 'keydown' | 'keyup') => {
    const e = new KeyboardEvent(type, { key: 'Escape', bubbles: true, cancelable: true });
    document.body.dispatchEvent(e);
    return e;
  };

  it.each([
    ['a list scrolling', () => document.getElementById('list')!.dispatchEvent(new Event('scroll'))],
    ['the page scrolling', () => document.dispatchEvent(new Event('scroll'))],
    ['the window resized', () => window.dispatchEvent(new Event('resize'))],
  ])('a box that closes on moves closes on %s; another stays open', (_what, move) => {
    const page = anchorAt(10, 10);
    const list = document.createElement('div');
    list.id = 'list';
    document.body.append(page, list);
    const help = float('help', page, { closeOnMove: true });
    const menu = float('menu', page);
    // Its own content scrolling is no move.
    help.node.dispatchEvent(new Event('scroll'));
    expect(help.onClose).not.toHaveBeenCalled();
    move();
    expect(help.onClose).toHaveBeenCalledTimes(1);
    expect(menu.onClose).not.toHaveBeenCalled();
  });

  it('closes on a press outside, keeps open on its trigger, inside itself and in a dialog it opened', () => {
    const page = anchorAt(10, 10);
    document.body.appendChild(page);
    const menu = float('menu', page, { keepOn: [page] });
    press(page);
    press(menu.node);
    expect(menu.onClose).not.toHaveBeenCalled();
    // A confirmation opened from the menu lies above it.
    const confirm = dialog();
    press(confirm.inside);
    expect(menu.onClose).not.toHaveBeenCalled();
    closeModalById(confirm.id);
    const elsewhere = document.createElement('div');
    document.body.appendChild(elsewhere);
    press(elsewhere);
    expect(menu.onClose).toHaveBeenCalledTimes(1);
  });

  it('draws a box opened inside a dialog in that dialog\'s layer, closes it on a press elsewhere in the dialog, and with the dialog', () => {
    const d = dialog();
    const other = document.createElement('span');
    d.layer.appendChild(other);
    const popup = float('popup', d.inside);
    expect(popup.node.parentElement).toBe(d.layer);
    expect(popup.node.style.position).toBe('fixed');
    press(other);
    expect(popup.onClose).toHaveBeenCalledTimes(1);
    const again = float('again', d.inside);
    closeModalById(d.id);
    expect(again.onClose).toHaveBeenCalledTimes(1);
  });

  it('a box opened from another box belongs to it: pressing the inner one keeps both', () => {
    const page = anchorAt(10, 10);
    document.body.appendChild(page);
    const outer = float('outer', page);
    const inner = float('inner', outer.node);
    press(inner.node);
    expect(outer.onClose).not.toHaveBeenCalled();
    expect(inner.onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['a page box, no dialog: the box takes it', 'page', false, 'box'],
    ['a page box under a dialog: the dialog takes it', 'page', true, 'dialog'],
    ['a box of the topmost dialog: the box takes it', 'top', false, 'box'],
    ['a box of a dialog under another: the top dialog takes it', 'lower', true, 'dialog'],
  ] as const)('Escape with %s', (_name, where, dialogAbove, taker) => {
    const lower = dialog();
    const anchor = where === 'page' ? document.body.appendChild(anchorAt(0, 0)) : lower.inside;
    if (where === 'page') closeModalById(lower.id);
    const box = float('box', anchor);
    if (dialogAbove) dialog();
    const down = key('keydown');
    const upSeen = vi.fn();
    window.addEventListener('keyup', upSeen);
    key('keyup');
    window.removeEventListener('keyup', upSeen);
    expect(box.onClose).toHaveBeenCalledTimes(taker === 'box' ? 1 : 0);
    // The dialog closes on the release: a key the box took is not released to it.
    expect(down.defaultPrevented).toBe(taker === 'box');
    expect(upSeen).toHaveBeenCalledTimes(taker === 'box' ? 0 : 1);
  });

  it('a release lost after Escape closed a box does not swallow the next Escape, whose release reaches the dialogs', () => {
    const page = document.body.appendChild(anchorAt(0, 0));
    const box = float('box', page);
    key('keydown');
    expect(box.onClose).toHaveBeenCalledTimes(1);
    // Its view takes the box away; the key's release went to another window.
    box.destroy();
    const upSeen = vi.fn();
    window.addEventListener('keyup', upSeen);
    key('keydown');
    key('keyup');
    window.removeEventListener('keyup', upSeen);
    expect(upSeen).toHaveBeenCalledTimes(1);
  });

  it('Escape closes the topmost box only', () => {
    const page = document.body.appendChild(anchorAt(0, 0));
    const first = float('first', page);
    const second = float('second', page);
    key('keydown');
    expect([first.onClose.mock.calls.length, second.onClose.mock.calls.length]).toEqual([0, 1]);
  });
});
