import { afterEach, describe, expect, it, vi } from 'vitest';
import { autofocus } from './autofocus';
import { clickOutside } from './clickOutside';
import { acceptDrops } from './acceptDrops';
import { installDropGuard, uninstallDropGuard } from './dropGuard';
import { trackHover } from './trackHover';
import { showSkeleton } from './showSkeleton';
import { stopEventPropagation } from './stopEventPropagation';
import { scrollHorizontallyOnWheel } from './scrollHorizontallyOnWheel';

type Handle<P = unknown> = { update?: (p: P) => void; destroy?: () => void } | void;

function el(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  document.body.appendChild(host);
  return host;
}

/** A drag event carrying the given data types (jsdom has no DataTransfer). */
function dragEvent(type: string, data: Record<string, string> = {}, files = false): Event {
  const e = new Event(type, { bubbles: true, cancelable: true });
  const types = [...Object.keys(data), ...(files ? ['Files'] : [])];
  Object.defineProperty(e, 'dataTransfer', { value: { types, getData: (t: string) => data[t] ?? '' } });
  return e;
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('autofocus', () => {
  it('focuses the first descendant by kind order and gives the focus back when it goes', () => {
    const outside = el('<button id="before">before</button>').querySelector('button')!;
    outside.focus();
    const host = el('<div><button id="b">b</button><input id="i" /></div>');
    const h = autofocus(host.firstElementChild as HTMLElement, {}) as Handle;
    // Inputs come before buttons, whatever the document order.
    expect(document.activeElement?.id).toBe('i');
    h?.destroy?.();
    expect(document.activeElement?.id).toBe('before');
  });

  it('gives the focus back only when it is still inside or was lost with the element', () => {
    const host = el('<button id="before">before</button><div id="box"><input id="i" /></div><input id="later" />');
    const before = host.querySelector<HTMLElement>('#before')!;
    const box = host.querySelector<HTMLElement>('#box')!;
    before.focus();
    const moved = autofocus(box, {}) as Handle;
    // A field opened meanwhile keeps the focus (its typing would go to the old button otherwise).
    host.querySelector<HTMLElement>('#later')!.focus();
    moved?.destroy?.();
    expect(document.activeElement?.id).toBe('later');

    before.focus();
    const removed = autofocus(box, {}) as Handle;
    box.remove();
    expect(document.activeElement).toBe(document.body);
    removed?.destroy?.();
    expect(document.activeElement?.id).toBe('before');
  });

  it('does nothing while disabled, and keeps the focus with prevFocus false', () => {
    const host = el('<div><input id="i" /></div><button id="other">o</button>');
    const other = host.querySelector<HTMLElement>('#other')!;
    other.focus();
    const h1 = autofocus(host.firstElementChild as HTMLElement, { disabled: true }) as Handle;
    expect(document.activeElement).toBe(other);
    h1?.destroy?.();
    const h2 = autofocus(host.firstElementChild as HTMLElement, { prevFocus: false }) as Handle;
    expect(document.activeElement?.id).toBe('i');
    h2?.destroy?.();
    expect(document.activeElement?.id).toBe('i');
  });
});

describe('clickOutside', () => {
  it('fires for clicks outside the element and its exceptions only', () => {
    const host = el('<div id="box"><span id="inner"></span></div><div id="except"></div><div id="away"></div>');
    const box = host.querySelector<HTMLElement>('#box')!;
    const callback = vi.fn();
    const event = vi.fn();
    box.addEventListener('clickoutside', event);
    const h = clickOutside(box, { callback, excepts: [host.querySelector('#except')] }) as Handle;
    for (const id of ['inner', 'except', 'away']) host.querySelector<HTMLElement>(`#${id}`)!.click();
    expect(callback).toHaveBeenCalledTimes(1);
    expect(event).toHaveBeenCalledTimes(1);
    h?.destroy?.();
    host.querySelector<HTMLElement>('#away')!.click();
    expect(callback).toHaveBeenCalledTimes(1);
  });
});

describe('acceptDrops', () => {
  it('counts nested enters and leaves, and passes the dropped data', () => {
    const host = el('<div id="zone"><span id="child"></span></div>');
    const zone = host.querySelector<HTMLElement>('#zone')!;
    const child = host.querySelector<HTMLElement>('#child')!;
    const onEnter = vi.fn();
    const onLeave = vi.fn();
    const onDrop = vi.fn();
    const h = acceptDrops(zone, { mimeType: 'application/x-row', onEnter, onLeave, onDrop }) as Handle;
    zone.dispatchEvent(dragEvent('dragenter'));
    child.dispatchEvent(dragEvent('dragenter'));
    child.dispatchEvent(dragEvent('dragleave'));
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(onLeave).not.toHaveBeenCalled();
    zone.dispatchEvent(dragEvent('dragleave'));
    expect(onLeave).toHaveBeenCalledTimes(1);

    const drop = dragEvent('drop', { 'application/x-row': 'BBCA' });
    child.dispatchEvent(drop);
    expect(drop.defaultPrevented).toBe(true);
    expect(onDrop).toHaveBeenCalledWith('BBCA', drop);
    zone.dispatchEvent(dragEvent('drop'));
    expect(onDrop).toHaveBeenLastCalledWith('', expect.anything());
    h?.destroy?.();
  });

  it('reports drops outside the element to onDropOutside', () => {
    const host = el('<div id="zone"></div><div id="away"></div>');
    const onDropOutside = vi.fn();
    const onDrop = vi.fn();
    const h = acceptDrops(host.querySelector<HTMLElement>('#zone')!, { onDrop, onDropOutside }) as Handle;
    host.querySelector('#away')!.dispatchEvent(dragEvent('drop', { 'text/plain': 'x' }));
    expect(onDropOutside).toHaveBeenCalledWith('x', expect.anything());
    expect(onDrop).not.toHaveBeenCalled();
    h?.destroy?.();
  });
});

describe('document drop guard', () => {
  afterEach(() => uninstallDropGuard());

  it('allows drags everywhere and keeps a stray file drop from opening the file', () => {
    installDropGuard();
    installDropGuard();
    const host = el('<div id="away"></div><input id="field" />');
    const over = dragEvent('dragover');
    host.querySelector('#away')!.dispatchEvent(over);
    expect(over.defaultPrevented).toBe(true);

    const fileDrop = dragEvent('drop', {}, true);
    host.querySelector('#away')!.dispatchEvent(fileDrop);
    expect(fileDrop.defaultPrevented).toBe(true);

    // Dropping text into a field keeps its default (the text is inserted).
    const textDrop = dragEvent('drop', { 'text/plain': 'abc' });
    host.querySelector('#field')!.dispatchEvent(textDrop);
    expect(textDrop.defaultPrevented).toBe(false);
  });

  it('leaves a drop handled by an element to that element', () => {
    installDropGuard();
    const host = el('<div id="zone"></div>');
    const onDrop = vi.fn();
    const h = acceptDrops(host.querySelector<HTMLElement>('#zone')!, { onDrop }) as Handle;
    host.querySelector('#zone')!.dispatchEvent(dragEvent('drop', { 'text/plain': 'row' }, true));
    expect(onDrop).toHaveBeenCalledWith('row', expect.anything());
    h?.destroy?.();
  });
});

describe('small behaviours', () => {
  it('trackHover reports enter, leave and going away', () => {
    const node = el('<div></div>').firstElementChild as HTMLElement;
    const callback = vi.fn();
    const h = trackHover(node, { callback }) as Handle;
    node.dispatchEvent(new MouseEvent('mouseenter'));
    node.dispatchEvent(new MouseEvent('mouseleave'));
    node.dispatchEvent(new MouseEvent('mouseenter'));
    h?.destroy?.();
    expect(callback.mock.calls.map((c) => c[0])).toEqual([true, false, true, false]);
  });

  it('showSkeleton wraps while loading and unwraps after', () => {
    const host = el('<p id="t">text</p>');
    const node = host.querySelector<HTMLElement>('#t')!;
    const h = showSkeleton(node, true) as Handle<boolean>;
    expect(node.parentElement?.className).toBe('invisible');
    expect(node.parentElement?.parentElement?.className).toContain('dai-skeleton');
    h?.update?.(false);
    expect(node.parentElement).toBe(host);
    expect(host.querySelector('.dai-skeleton')).toBeNull();
  });

  it('stopEventPropagation stops the named event only', () => {
    const host = el('<div><span></span></div>');
    const inner = host.querySelector('span') as HTMLElement;
    const seen = vi.fn();
    host.addEventListener('mousedown', seen);
    host.addEventListener('click', seen);
    const h = stopEventPropagation(inner, undefined) as Handle;
    inner.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    inner.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    expect(seen).toHaveBeenCalledTimes(1);
    h?.destroy?.();
  });

  it('scrollHorizontallyOnWheel turns a vertical wheel into a sideways scroll while the element is wider than its box', () => {
    const node = el('<div></div>').firstElementChild as HTMLElement;
    let scrollWidth = 400;
    Object.defineProperty(node, 'scrollWidth', { get: () => scrollWidth });
    Object.defineProperty(node, 'clientWidth', { get: () => 300 });
    const h = scrollHorizontallyOnWheel(node) as Handle;
    const wheel = new WheelEvent('wheel', { deltaY: 40, cancelable: true });
    node.dispatchEvent(wheel);
    expect(node.scrollLeft).toBe(40);
    expect(wheel.defaultPrevented).toBe(true);
    // Nothing to scroll sideways: the page takes the wheel.
    scrollWidth = 300;
    const page = new WheelEvent('wheel', { deltaY: 40, cancelable: true });
    node.dispatchEvent(page);
    expect(page.defaultPrevented).toBe(false);
    h?.destroy?.();
  });
});
