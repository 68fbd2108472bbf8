import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import GroupHarness from './GroupHarness.test-view.svelte';
import { createLinkChannel, LinkRegistry, readChannel } from './linkChannel';

describe('link channels', () => {
  it('send reaches the others on the channel in registration order, never the sender, and says whether one took it', () => {
    const registry = new LinkRegistry();
    const seen: string[] = [];
    const a = createLinkChannel('3', () => void seen.push('a'), registry);
    const b = createLinkChannel('3', () => (seen.push('b'), true), registry);
    const c = createLinkChannel('3', () => void seen.push('c'), registry);
    const other = createLinkChannel('4', () => void seen.push('other'), registry);
    expect(a.send({ company: { code: 'BBCA' } })).toBe(true);
    expect(seen).toEqual(['b', 'c']);
    seen.length = 0;
    expect(c.send({ price: 1234 })).toBe(true);
    expect(seen).toEqual(['a', 'b']);
    seen.length = 0;
    b.dispose();
    expect(a.send({ price: 1 })).toBe(false);
    expect(seen).toEqual(['c']);
    other.dispose();
    expect(registry.receivers('4')).toEqual([]);
  });

  it('a handle without a channel neither sends nor receives; sub moves it', () => {
    const registry = new LinkRegistry();
    const got = vi.fn(() => true);
    const lone = createLinkChannel('', got, registry);
    const peer = createLinkChannel('2', vi.fn(), registry);
    expect(lone.send({ price: 5 })).toBeUndefined();
    expect(peer.send({ price: 5 })).toBe(false);
    lone.sub('2', got);
    expect(peer.send({ price: 6 })).toBe(true);
    lone.sub('5', got);
    expect(peer.send({ price: 7 })).toBe(false);
    expect(got).toHaveBeenCalledTimes(1);
    // A channel without a receiver is not linked, yet its handle may still send.
    const sender = createLinkChannel('5', undefined, registry);
    expect(sender.send({ price: 8 })).toBe(true);
    expect(registry.receivers('5')).toHaveLength(1);
  });

  it.each([
    ['3', '3'],
    ['9', '9'],
    ['12', ''],
    ['0', ''],
    [3, ''],
    [undefined, ''],
  ])('a saved channel %s reads as "%s"', (saved, channel) => {
    expect(readChannel(saved)).toBe(channel);
  });
});

describe('group selector and widget header', () => {
  const mounted: ReturnType<typeof mount>[] = [];
  afterEach(() => {
    mounted.splice(0).forEach((m) => void unmount(m));
    document.body.innerHTML = '';
  });

  function render(props: Record<string, unknown>) {
    const target = document.createElement('div');
    document.body.appendChild(target);
    mounted.push(mount(GroupHarness, { target, props }));
    flushSync();
    return target;
  }

  it('resets a channel outside 1 to 9, offers ten choices with the current one disabled, and closes on a choice or a click outside', () => {
    const root = render({ channel: '12' });
    flushSync();
    expect(root.querySelector('[data-testid="channel"]')!.textContent).toBe('');
    root.querySelector<HTMLElement>('[data-testid="widget-group-button"]')!.click();
    flushSync();
    // The popover floats in the window's layer, outside the header.
    const popover = document.querySelector('[data-testid="widget-group-popover"]')!;
    expect(popover.textContent).toContain('Select Widget Group');
    const choices = [...popover.querySelectorAll<HTMLButtonElement>('button')];
    expect(choices.map((b) => b.getAttribute('aria-label'))).toEqual(['No group', ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => `Group ${n}`)]);
    expect(choices[0]!.disabled).toBe(true);
    choices[3]!.click();
    flushSync();
    expect(root.querySelector('[data-testid="channel"]')!.textContent).toBe('3');
    expect(document.querySelector('[data-testid="widget-group-popover"]')).toBeNull();
    root.querySelector<HTMLElement>('[data-testid="widget-group-button"]')!.click();
    flushSync();
    expect(document.querySelector<HTMLButtonElement>('[aria-label="Group 3"]')!.disabled).toBe(true);
    root.querySelector<HTMLElement>('[data-testid="outside"]')!.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    flushSync();
    expect(document.querySelector('[data-testid="widget-group-popover"]')).toBeNull();
  });

  it('a press on the header controls never reaches the frame strip', () => {
    const onmousedown = vi.fn();
    const root = render({ onmousedown });
    root.querySelector('[data-testid="widget-group-button"]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    expect(onmousedown).not.toHaveBeenCalled();
    root.querySelector('[data-testid="strip"]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    expect(onmousedown).toHaveBeenCalledTimes(1);
  });
});
