import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStack, openModal, type ModalView } from '../modal';
import { bindShortcut } from './bindShortcut';
import { claimEscapeRelease, escapeReleaseClaimed } from './escapeRelease';
import { escapeField } from './escapeField';
import { layerKeydown } from './layerKeys';
import { hasModifier } from './modifiers';
import Harness from './KeyboardShortcutHarness.test-view.svelte';
import EnterHarness from './EnterShortcutHarness.test-view.svelte';

const Dummy = (() => {}) as unknown as ModalView;

function press(key: string, mods: Partial<Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'repeat'>> = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
  document.dispatchEvent(event);
  return event;
}

function bound(param: Parameters<typeof bindShortcut>[1]) {
  const el = document.createElement('button');
  document.body.appendChild(el);
  const onShortcut = vi.fn();
  el.addEventListener('shortcut', onShortcut);
  const action = bindShortcut(el, param)!;
  cleanups.push(() => action.destroy?.());
  return { el, action, onShortcut };
}

const cleanups: Array<() => void> = [];

afterEach(() => {
  cleanups.splice(0).forEach((f) => f());
  modalStack.clear();
  document.body.innerHTML = '';
});

describe('hasModifier', () => {
  const none = { ctrlKey: false, metaKey: false };
  const ctrl = { ctrlKey: true, metaKey: false };
  const meta = { ctrlKey: false, metaKey: true };
  const both = { ctrlKey: true, metaKey: true };
  it.each([
    ['ctrl', none, false], ['ctrl', ctrl, true], ['ctrl', meta, false], ['ctrl', both, true],
    ['meta', none, false], ['meta', ctrl, false], ['meta', meta, true], ['meta', both, true],
    ['ctrlOrMeta', none, false], ['ctrlOrMeta', ctrl, true], ['ctrlOrMeta', meta, true], ['ctrlOrMeta', both, true],
    ['ctrlAndMeta', none, false], ['ctrlAndMeta', ctrl, false], ['ctrlAndMeta', meta, false], ['ctrlAndMeta', both, true],
    [undefined, none, true], [undefined, both, true], ['shift', none, true], ['', ctrl, true],
  ] as const)('%s with %o -> %s', (mod, state, expected) => {
    expect(hasModifier(state, mod)).toBe(expected);
  });
});

describe('bindShortcut', () => {
  it('fires on its key without case and with extra modifiers, dispatching "shortcut" and calling onTrigger', () => {
    const onTrigger = vi.fn();
    const { el, onShortcut } = bound({ key: 'k', mod: 'ctrlOrMeta', onTrigger });
    expect(press('k').defaultPrevented).toBe(false);
    expect(onTrigger).not.toHaveBeenCalled();
    const upper = press('K', { ctrlKey: true, shiftKey: true });
    expect(upper.defaultPrevented).toBe(true);
    press('k', { metaKey: true });
    expect(onTrigger).toHaveBeenCalledTimes(2);
    expect(onTrigger).toHaveBeenCalledWith(el);
    expect(onShortcut).toHaveBeenCalledTimes(2);
  });

  it('with a dialog open, F2 does nothing, but its default is still prevented', () => {
    const onTrigger = vi.fn();
    bound({ key: 'F2', onTrigger });
    openModal(Dummy);
    const event = press('F2');
    expect(event.defaultPrevented).toBe(true);
    expect(onTrigger).not.toHaveBeenCalled();
    modalStack.close();
    press('F2', { shiftKey: true });
    expect(onTrigger).toHaveBeenCalledTimes(1);
  });

  it('a binding inside the topmost dialog still acts; one inside a lower dialog does not', () => {
    const lower = openModal(Dummy);
    const upper = openModal(Dummy);
    const lowerLayer = document.createElement('div');
    const upperLayer = document.createElement('div');
    document.body.append(lowerLayer, upperLayer);
    modalStack.setLayerRef(lower, lowerLayer);
    modalStack.setLayerRef(upper, upperLayer);
    const inLower = vi.fn();
    const inUpper = vi.fn();
    const a = document.createElement('button');
    const b = document.createElement('button');
    lowerLayer.appendChild(a);
    upperLayer.appendChild(b);
    const actions = [bindShortcut(a, { key: 'Enter', onTrigger: inLower })!, bindShortcut(b, { key: 'Enter', onTrigger: inUpper })!];
    cleanups.push(() => actions.forEach((x) => x.destroy?.()));
    press('Enter');
    expect(inLower).not.toHaveBeenCalled();
    expect(inUpper).toHaveBeenCalledTimes(1);
  });

  it('keeps the default when asked, stops while disabled, and follows updated options', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { action } = bound({ key: 'Escape', preventDefault: false, onTrigger: first });
    expect(press('Escape').defaultPrevented).toBe(false);
    expect(first).toHaveBeenCalledTimes(1);
    action.update?.({ key: 'Escape', disabled: true, onTrigger: first });
    expect(press('Escape').defaultPrevented).toBe(false);
    expect(first).toHaveBeenCalledTimes(1);
    action.update?.({ key: 'F4', onTrigger: second });
    press('Escape');
    press('F4');
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
    action.destroy?.();
    press('F4');
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('takes a plain key name', () => {
    const { onShortcut } = bound('F4');
    expect(press('f4').defaultPrevented).toBe(true);
    expect(onShortcut).toHaveBeenCalledTimes(1);
  });
});

describe('KeyboardShortcut', () => {
  function mountHarness(props: { onTrigger: () => void; preventDefault?: boolean; repeat?: boolean }) {
    const view = mount(Harness, { target: document.body, props });
    flushSync();
    cleanups.push(() => void unmount(view));
  }

  it('compares the key with its case and keeps the default unless asked', () => {
    const onTrigger = vi.fn();
    mountHarness({ onTrigger });
    expect(document.querySelector('[data-testid=content]')).not.toBeNull();
    expect(press('K', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(onTrigger).not.toHaveBeenCalled();
    expect(press('k', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(onTrigger).toHaveBeenCalledTimes(1);
  });

  it('beneath a dialog does nothing and leaves the default to the dialog, even when asked to prevent it; acts inside the top dialog', () => {
    const onTrigger = vi.fn();
    const layer = document.createElement('div');
    document.body.appendChild(layer);
    const id = openModal(Dummy);
    modalStack.setLayerRef(id, layer);
    mountHarness({ onTrigger, preventDefault: true });
    expect(press('k', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(onTrigger).not.toHaveBeenCalled();

    const inside = mount(Harness, { target: layer, props: { onTrigger, preventDefault: true } });
    flushSync();
    cleanups.push(() => void unmount(inside));
    expect(press('k', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(onTrigger).toHaveBeenCalledTimes(1);
  });

  it("acts once for a held key: its repeats are spent (default prevented), unless it takes repeats; a composing key is not its", () => {
    const onTrigger = vi.fn();
    const once = mount(Harness, { target: document.body, props: { onTrigger } });
    flushSync();
    const held = () => press('k', { ctrlKey: true, repeat: true });
    press('k', { ctrlKey: true });
    expect(held().defaultPrevented).toBe(true);
    expect(held().defaultPrevented).toBe(true);
    expect(onTrigger).toHaveBeenCalledTimes(1);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, isComposing: true, bubbles: true, cancelable: true }));
    expect(onTrigger).toHaveBeenCalledTimes(1);
    void unmount(once);

    const repeats = vi.fn();
    mountHarness({ onTrigger: repeats, repeat: true });
    expect(held().defaultPrevented).toBe(false);
    expect(repeats).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no control has the focus: it acts', 'none', true, true],
    ['a focused control of its layer keeps the key', 'button', true, false],
    ['a control that the choice does not leave it to: it acts', 'input', (el: Element) => el.tagName !== 'INPUT', true],
    ['without the option it acts whatever has the focus', 'button', false, true],
    ['the dialog\'s frame has the focus, no control: it acts', '[tabindex]', true, true],
  ] as const)('leaving Enter to the focused control: %s', (_name, focused, leaveToFocused, acts) => {
    const onTrigger = vi.fn();
    const id = openModal(Dummy);
    const layer = document.createElement('div');
    layer.setAttribute('data-modal-layer', String(id));
    document.body.appendChild(layer);
    modalStack.setLayerRef(id, layer);
    const view = mount(EnterHarness, { target: layer, props: { onTrigger, leaveToFocused } });
    flushSync();
    cleanups.push(() => void unmount(view));
    if (focused !== 'none') layer.querySelector<HTMLElement>(focused)!.focus();
    const enter = press('Enter');
    expect(onTrigger).toHaveBeenCalledTimes(acts ? 1 : 0);
    expect(enter.defaultPrevented).toBe(acts);
  });
});

describe('the layer rule of window-level handlers', () => {
  function handler(place: HTMLElement, onKey: (e: KeyboardEvent) => boolean | void) {
    const action = layerKeydown(place, { onKey })!;
    cleanups.push(() => action.destroy?.());
    return action;
  }

  it('hands a key to the handler, preventing the default only when it acted; nothing beneath a dialog; a held Enter once', () => {
    const place = document.body.appendChild(document.createElement('div'));
    const seen: string[] = [];
    handler(place, (e) => {
      seen.push(e.key);
      return e.key !== 'x';
    });
    expect(press('1').defaultPrevented).toBe(true);
    expect(press('x').defaultPrevented).toBe(false);
    expect(press('Enter').defaultPrevented).toBe(true);
    expect(press('Enter', { repeat: true }).defaultPrevented).toBe(true);
    expect(press('2', { repeat: true }).defaultPrevented).toBe(true);
    expect(seen).toEqual(['1', 'x', 'Enter', '2']);
    openModal(Dummy);
    expect(press('3').defaultPrevented).toBe(false);
    expect(press('Enter', { repeat: true }).defaultPrevented).toBe(false);
    expect(seen).toHaveLength(4);
  });
});

describe('Escape handled by a field', () => {
  const escape = (type: 'keydown' | 'keyup', target: EventTarget = document.body, repeat = false) => {
    const e = new KeyboardEvent(type, { key: 'Escape', bubbles: true, cancelable: true, repeat });
    target.dispatchEvent(e);
    return e;
  };
  function releases() {
    const seen = vi.fn();
    window.addEventListener('keyup', seen);
    cleanups.push(() => window.removeEventListener('keyup', seen));
    return seen;
  }
  function field(onEscape: () => boolean | void) {
    const input = document.body.appendChild(document.createElement('input'));
    const action = escapeField(input, { onEscape })!;
    cleanups.push(() => action.destroy?.());
    return input;
  }

  it("takes the press and its release, so the dialog around it stays; the next press is the dialog's again", () => {
    const onEscape = vi.fn();
    const input = field(onEscape);
    const seen = releases();
    escape('keydown', input);
    escape('keydown', input, true);
    escape('keyup', input);
    expect(onEscape).toHaveBeenCalledTimes(2);
    expect(seen).not.toHaveBeenCalled();
    escape('keydown');
    escape('keyup');
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it('leaves the release to the dialog when it says so, and does nothing beneath a dialog', () => {
    const input = field(() => false);
    const seen = releases();
    escape('keydown', input);
    escape('keyup', input);
    expect(seen).toHaveBeenCalledTimes(1);
    const onEscape = vi.fn();
    const other = field(onEscape);
    openModal(Dummy);
    escape('keydown', other);
    expect(onEscape).not.toHaveBeenCalled();
  });

  it.each([
    ['a new press', () => escape('keydown')],
    ['the window losing the focus', () => window.dispatchEvent(new Event('blur'))],
  ])('a release that never came is not waited for past %s', (_name, lose) => {
    const seen = releases();
    claimEscapeRelease();
    lose();
    expect(escapeReleaseClaimed()).toBe(false);
    escape('keyup');
    expect(seen).toHaveBeenCalledTimes(1);
  });
});
