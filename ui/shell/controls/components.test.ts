import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Icon from './Icon.svelte';
import Avatar from './Avatar.svelte';
import TabBar from './TabBar.svelte';
import TabStrip from './TabStrip.svelte';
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
  it('TabStrip shows a disabled tab that a click cannot choose', () => {
    const onChange = vi.fn();
    const root = render(TabStrip, { tabs: [{ value: 0, label: 'A' }, { value: 1, label: 'B' }, { value: 3, label: 'C', disabled: true }], tab: 0, onChange });
    const [, b, c] = [...root.querySelectorAll<HTMLButtonElement>('[role="tab"]')];
    expect(c!.disabled).toBe(true);
    c!.click();
    flushSync();
    expect(onChange).not.toHaveBeenCalled();
    b!.click();
    flushSync();
    expect(onChange).toHaveBeenCalledWith(1);
  });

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

describe('NumberStepper', () => {
  it('steps an empty value up to 1 with the plus button and reports the change', async () => {
    const { default: NumberStepper } = await import('./NumberStepper.svelte');
    const onchange = vi.fn();
    const root = render(NumberStepper, { onchange });
    root.querySelector('button[aria-label=Increase]')!.dispatchEvent(new MouseEvent('mousedown', { button: 0 }));
    root.querySelector('button[aria-label=Increase]')!.dispatchEvent(new MouseEvent('mouseup'));
    flushSync();
    expect(onchange).toHaveBeenCalledWith(1);
    expect(root.querySelector('input')!.value).toBe('1');
  });

  it('with format shows typed 1500 as 1,500 and keeps 1500; arrow keys step; an emptied field holds nothing', async () => {
    const { default: NumberStepper } = await import('./NumberStepper.svelte');
    const onchange = vi.fn();
    const root = render(NumberStepper, { format: true, maxDecimal: 0, onchange, tickUp: 100, tickDown: -100 });
    const input = root.querySelector('input')!;
    input.value = '1500';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(input.value).toBe('1,500');
    expect(onchange).toHaveBeenLastCalledWith(1500);
    const up = new KeyboardEvent('keydown', { key: 'ArrowUp', cancelable: true, bubbles: true });
    input.dispatchEvent(up);
    flushSync();
    expect(up.defaultPrevented).toBe(true);
    expect(onchange).toHaveBeenLastCalledWith(1600);
    expect(input.value).toBe('1,600');
    input.value = '';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(onchange).toHaveBeenLastCalledWith(undefined);
    expect(input.value).toBe('');
  });

  it('selects its text shortly after taking the focus, unless the focus has moved on by then', async () => {
    vi.useFakeTimers();
    const select = vi.spyOn(HTMLInputElement.prototype, 'select');
    try {
      const { default: NumberStepper } = await import('./NumberStepper.svelte');
      const kept = render(NumberStepper, { value: 990, format: true, selectOnFocus: true, autoFocus: true }).querySelector('input')!;
      expect(document.activeElement).toBe(kept);
      vi.advanceTimersByTime(50);
      expect(select.mock.contexts).toEqual([kept]);

      // The browser's select() focuses too: a late one would take the keys typed into the other field.
      select.mockClear();
      const left = render(NumberStepper, { value: 990, format: true, selectOnFocus: true, autoFocus: true }).querySelector('input')!;
      expect(document.activeElement).toBe(left);
      const other = document.body.appendChild(document.createElement('input'));
      other.focus();
      vi.advanceTimersByTime(50);
      expect(select).not.toHaveBeenCalled();
      expect(document.activeElement).toBe(other);
    } finally {
      select.mockRestore();
      vi.useRealTimers();
    }
  });

  it('pulls a value outside min and max back in', async () => {
    const { default: NumberStepper } = await import('./NumberStepper.svelte');
    const root = render(NumberStepper, { value: 50, min: 0, max: 10 });
    expect(root.querySelector('input')!.value).toBe('10');
  });
});
