import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Icon from './Icon.svelte';
import Avatar from './Avatar.svelte';
import TabBar from './TabBar.svelte';
import TradeLoginGuard from './TradeLoginGuard.svelte';

const mounted: Array<ReturnType<typeof mount>> = [];
function render<P extends Record<string, unknown>>(component: unknown, props: P): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  mounted.push(mount(component as any, { target, props }));
  flushSync();
  return target;
}

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

describe('kit views', () => {
  it('Icon draws a known key at 1.2em and nothing for an unknown key', () => {
    const known = render(Icon, { icon: 'lucide:x', class: 'size-4' });
    const svg = known.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('1.2em');
    expect(svg.getAttribute('class')).toContain('size-4');
    expect(render(Icon, { icon: 'lucide:not-an-icon' }).innerHTML.replace(/<!---->/g, '')).toBe('');
  });

  it('Avatar falls back to the initials when the image fails, and a border without url or name', () => {
    const withUrl = render(Avatar, { url: 'broken.png', name: 'budi santoso wijaya' });
    withUrl.querySelector('img')!.dispatchEvent(new Event('error'));
    flushSync();
    const text = withUrl.querySelector('text')!;
    expect(text.textContent).toBe('BS');
    expect(text.getAttribute('font-size')).toBe('45');
    const one = render(Avatar, { name: 'siti' });
    expect(one.querySelector('text')!.getAttribute('font-size')).toBe('60');
    expect(render(Avatar, {}).firstElementChild!.className).toContain('border');
  });

  it('TabBar ignores a click on a disabled tab and on the current tab', () => {
    const onChange = vi.fn();
    const root = render(TabBar, {
      tabs: [{ value: 'a', label: 'A' }, { value: 'b', label: 'B', disabled: true }, { value: 'c', label: 'C' }],
      tab: 'a',
      onChange,
    });
    const [a, b, c] = Array.from(root.querySelectorAll('button'));
    a!.click();
    b!.click();
    expect(onChange).not.toHaveBeenCalled();
    c!.click();
    flushSync();
    expect(onChange).toHaveBeenCalledWith('c');
    expect(c!.getAttribute('aria-selected')).toBe('true');
  });

  it('TradeLoginGuard shows the Login placeholder without a trading session', () => {
    const root = render(TradeLoginGuard, { label: 'Login to trade' });
    expect(root.textContent).toContain('Login to trade');
    expect(root.querySelector('button')!.textContent?.trim()).toBe('Login');
    const none = render(TradeLoginGuard, { placeholder: false });
    expect(none.querySelector('button')).toBeNull();
  });
});
