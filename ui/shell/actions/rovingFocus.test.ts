import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { rovingFocus } from './rovingFocus';

type Handle = { update?: (p: unknown) => void; destroy?: () => void } | void;

function grid(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  document.body.appendChild(host);
  return host;
}
const row = (id: string, cells: string[]) =>
  `<div class="r">${cells.map((c) => (c ? `<button id="${id}${c}">${c}</button>` : '<span></span>')).join('')}</div>`;
const stops = (host: HTMLElement) => [...host.querySelectorAll('[tabindex="0"]')].map((e) => e.id);
const key = (el: Element, k: string, init: KeyboardEventInit = {}) =>
  el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }));
const flush = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  document.body.innerHTML = '';
});

describe('rovingFocus', () => {
  it('leaves one Tab stop: the first cell, then the last cell used', () => {
    const host = grid(row('a', ['1', '2', '3']) + row('b', ['1', '2', '3']));
    rovingFocus(host, { rows: '.r' });
    expect(stops(host)).toEqual(['a1']);
    expect(host.querySelectorAll('[tabindex="-1"]')).toHaveLength(5);
    host.querySelector<HTMLElement>('#b2')!.focus();
    expect(stops(host)).toEqual(['b2']);
  });

  it.each([
    ['a2', 'ArrowDown', 'b2'],
    ['b2', 'ArrowUp', 'a2'],
    ['a2', 'ArrowRight', 'a3'],
    ['a2', 'ArrowLeft', 'a1'],
    ['a2', 'End', 'a3'],
    ['a3', 'Home', 'a1'],
    ['c1', 'ArrowDown', 'c1'],
    ['a1', 'ArrowUp', 'a1'],
  ])('from %s, %s moves to %s', async (from, k, to) => {
    const host = grid(row('a', ['1', '2', '3']) + row('b', ['1', '2', '3']) + row('c', ['1', '2', '3']));
    rovingFocus(host, { rows: '.r' });
    const start = host.querySelector<HTMLElement>(`#${from}`)!;
    start.focus();
    key(start, k);
    await flush();
    expect(document.activeElement?.id).toBe(to);
    expect(stops(host)).toEqual([to]);
  });

  it('keeps the column across a row with a gap in it', () => {
    const host = grid(row('a', ['1', '2', '3', '4']) + row('b', ['1', '', '', '4']) + row('c', ['1', '2', '3', '4']));
    rovingFocus(host, { rows: '.r' });
    const start = host.querySelector<HTMLElement>('#a4')!;
    start.focus();
    key(start, 'ArrowDown');
    expect(document.activeElement?.id).toBe('b4');
    key(document.activeElement!, 'ArrowDown');
    expect(document.activeElement?.id).toBe('c4');
  });

  it('passes over a control that shows only under the pointer, which takes no Tab stop either', () => {
    const host = grid(row('a', ['1', '2', '3']));
    Object.assign(host.querySelector('#a2')!, { checkVisibility: () => false });
    rovingFocus(host, { rows: '.r' });
    const a1 = host.querySelector<HTMLElement>('#a1')!;
    a1.focus();
    key(a1, 'ArrowRight');
    expect(document.activeElement?.id).toBe('a3');
    expect(host.querySelector('#a2')!.getAttribute('tabindex')).toBe('-1');
  });

  it('takes rows drawn later as cells that Tab passes by, and moves on when the stop goes away', async () => {
    const host = grid(row('a', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    host.insertAdjacentHTML('beforeend', row('b', ['1', '2']));
    await flush();
    expect(stops(host)).toEqual(['a1']);
    expect(host.querySelector('#b1')!.getAttribute('tabindex')).toBe('-1');
    host.querySelector('.r')!.remove();
    await flush();
    expect(stops(host)).toEqual(['b1']);
  });

  it.each([
    ['disabled', (el: HTMLElement) => el.setAttribute('disabled', '')],
    ['hidden', (el: HTMLElement) => el.setAttribute('hidden', '')],
    ['hidden with its row', (el: HTMLElement) => el.parentElement!.setAttribute('hidden', '')],
  ])('when the cell of the stop turns %s, the stop moves to a cell that can take it', async (_, turn) => {
    const host = grid(row('a', ['1', '2']) + row('b', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    expect(stops(host)).toEqual(['a1']);
    turn(host.querySelector<HTMLElement>('#a1')!);
    await flush();
    expect(stops(host)).toHaveLength(1);
    expect(stops(host)).not.toContain('a1');
  });

  it('keeps the focus on a cell whose row is moved (a tape putting new rows above it)', async () => {
    const host = grid(row('a', ['1', '2']) + row('b', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    const b2 = host.querySelector<HTMLElement>('#b2')!;
    b2.focus();
    const [a, b] = host.querySelectorAll('.r');
    host.insertBefore(b!, a!);
    await flush();
    expect(document.activeElement?.id).toBe('b2');
    expect(stops(host)).toEqual(['b2']);
  });

  it('hands the focus to a row drawn in the same change that took the focused one away', async () => {
    const host = grid('<div class="r" data-roving-item id="t1"></div><div class="r" data-roving-item id="t2"></div>');
    rovingFocus(host, { rows: '.r' });
    host.querySelector<HTMLElement>('#t1')!.focus();
    expect(document.activeElement?.id).toBe('t1');
    host.querySelector('#t1')!.remove();
    host.insertAdjacentHTML('afterbegin', '<div class="r" data-roving-item id="t0"></div>');
    await flush();
    expect(document.activeElement?.id).toBe('t0');
    expect(stops(host)).toEqual(['t0']);
  });

  it('lets the focus go when it leaves for nowhere and no row moved', async () => {
    const host = grid(row('a', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    const a2 = host.querySelector<HTMLElement>('#a2')!;
    a2.focus();
    a2.blur();
    host.insertAdjacentHTML('beforeend', row('b', ['1', '2']));
    await flush();
    expect(document.activeElement).toBe(document.body);
    expect(stops(host)).toEqual(['a2']);
  });

  it.each([
    ['focused', 'c2'],
    ['let go of', ''],
  ])('when the row of the stop goes away while %s, the focus goes to "%s"', async (how, to) => {
    const host = grid(row('a', ['1', '2', '3']) + row('b', ['1', '2', '3']) + row('c', ['1', '2', '3']));
    rovingFocus(host, { rows: '.r' });
    const b2 = host.querySelector<HTMLElement>('#b2')!;
    b2.focus();
    if (how === 'let go of') b2.blur();
    await flush();
    host.querySelectorAll('.r')[1].remove();
    await flush();
    expect(document.activeElement?.id).toBe(to);
    expect(stops(host)).toEqual(['c2']);
  });

  it('gives Enter and Space the click of a row that is its own cell; buttons keep their own', () => {
    const host = grid('<div class="r" role="button" id="x">x</div><div class="r" role="button" id="y">y</div>');
    rovingFocus(host, { rows: '.r' });
    const click = vi.fn();
    host.querySelector('#y')!.addEventListener('click', click);
    const y = host.querySelector<HTMLElement>('#y')!;
    y.focus();
    key(y, 'Enter');
    key(y, ' ');
    expect(click).toHaveBeenCalledTimes(2);

    const buttons = grid(row('a', ['1']));
    rovingFocus(buttons, { rows: '.r' });
    const b = buttons.querySelector<HTMLElement>('#a1')!;
    const pressed = vi.fn();
    b.addEventListener('click', pressed);
    expect(key(b, 'Enter')).toBe(true);
    expect(pressed).not.toHaveBeenCalled();
  });

  it('leaves keys with Shift or Alt, and keys of other elements, alone', () => {
    const host = grid(row('a', ['1', '2']) + '<input id="field" />');
    rovingFocus(host, { rows: '.r' });
    const a1 = host.querySelector<HTMLElement>('#a1')!;
    a1.focus();
    expect(key(a1, 'ArrowRight', { shiftKey: true })).toBe(true);
    expect(key(host.querySelector('#field')!, 'ArrowRight')).toBe(true);
    expect(document.activeElement?.id).toBe('a1');
  });

  it('lets go of the block when destroyed', () => {
    const host = grid(row('a', ['1', '2']));
    const h = rovingFocus(host, { rows: '.r' }) as Handle;
    h?.destroy?.();
    const a1 = host.querySelector<HTMLElement>('#a1')!;
    a1.focus();
    key(a1, 'ArrowRight');
    expect(document.activeElement?.id).toBe('a1');
  });
});

describe('rovingFocus out of view', () => {
  /** An IntersectionObserver the test drives: `show(false)` reports the block out of view. */
  function stubView() {
    let report: ((entries: Array<{ isIntersecting: boolean }>) => void) | undefined;
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(cb: typeof report) {
          report = cb;
        }
        observe() {}
        disconnect() {}
      },
    );
    return { show: (inView: boolean) => report?.([{ isIntersecting: inView }]) };
  }
  afterEach(() => vi.unstubAllGlobals());

  it('rows streaming in out of view leave the Tab order without measuring any cell; in view the stop comes back', async () => {
    const view = stubView();
    const host = grid(row('a', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    view.show(false);
    const measured = vi.fn(() => true);
    Object.defineProperty(HTMLElement.prototype, 'checkVisibility', { value: measured, configurable: true });
    onTestFinished(() => void delete (HTMLElement.prototype as { checkVisibility?: unknown }).checkVisibility);
    host.querySelector('#a1')!.closest('.r')!.remove();
    host.insertAdjacentHTML('afterbegin', row('b', ['1', '2']));
    await flush();
    expect(measured).not.toHaveBeenCalled();
    expect(host.querySelectorAll('[tabindex="-1"]')).toHaveLength(2);
    view.show(true);
    await flush();
    expect(measured).toHaveBeenCalled();
    expect(stops(host)).toEqual(['b1']);
  });

  it('in view with the focus elsewhere, rows put in above the stop leave the Tab order without measuring; a stop disabled is chosen again', async () => {
    const host = grid(row('a', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    const measured = vi.fn(() => true);
    Object.defineProperty(HTMLElement.prototype, 'checkVisibility', { value: measured, configurable: true });
    onTestFinished(() => void delete (HTMLElement.prototype as { checkVisibility?: unknown }).checkVisibility);
    for (const id of ['b', 'c']) {
      host.insertAdjacentHTML('afterbegin', row(id, ['1', '2']));
      await flush();
    }
    expect(measured).not.toHaveBeenCalled();
    expect(stops(host)).toEqual(['a1']);
    expect(host.querySelectorAll('[tabindex="-1"]')).toHaveLength(5);
    host.querySelector('#a1')!.setAttribute('disabled', '');
    await flush();
    expect(measured).toHaveBeenCalled();
    expect(stops(host)).toHaveLength(1);
    expect(stops(host)).not.toContain('a1');
  });

  it('a stop gone with its row while the focus is elsewhere passes to the cell at its place unmeasured; one that shows nothing is replaced after the frame', async () => {
    const host = grid(row('a', ['1', '2']) + row('b', ['1', '2']));
    rovingFocus(host, { rows: '.r' });
    expect(stops(host)).toEqual(['a1']);
    const measured = vi.fn(function (this: HTMLElement) {
      return this.id !== 'c1';
    });
    Object.defineProperty(HTMLElement.prototype, 'checkVisibility', { value: measured, configurable: true });
    onTestFinished(() => void delete (HTMLElement.prototype as { checkVisibility?: unknown }).checkVisibility);
    host.querySelector('#a1')!.closest('.r')!.remove();
    host.insertAdjacentHTML('afterbegin', row('c', ['1', '2']));
    await flush();
    expect(measured).not.toHaveBeenCalled();
    expect(stops(host)).toEqual(['c1']);
    await vi.waitFor(() => expect(stops(host)).toEqual(['c2']));
  });
});
