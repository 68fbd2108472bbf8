import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStack, openModal, type ModalView } from '../modal';
import { bindShortcut } from './bindShortcut';
import { hasModifier } from './modifiers';
import Harness from './KeyboardShortcutHarness.test-view.svelte';

const Dummy = (() => {}) as unknown as ModalView;

function press(key: string, mods: Partial<Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey'>> = {}): KeyboardEvent {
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
  function mountHarness(props: { onTrigger: () => void; preventDefault?: boolean }) {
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

  it('does nothing beneath a dialog, but prevents the default when asked; acts inside the top dialog', () => {
    const onTrigger = vi.fn();
    const layer = document.createElement('div');
    document.body.appendChild(layer);
    const id = openModal(Dummy);
    modalStack.setLayerRef(id, layer);
    mountHarness({ onTrigger, preventDefault: true });
    expect(press('k', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(onTrigger).not.toHaveBeenCalled();

    const inside = mount(Harness, { target: layer, props: { onTrigger } });
    flushSync();
    cleanups.push(() => void unmount(inside));
    press('k', { ctrlKey: true });
    expect(onTrigger).toHaveBeenCalledTimes(1);
  });
});
