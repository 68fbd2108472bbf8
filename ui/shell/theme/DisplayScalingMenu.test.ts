import { flushSync, mount, unmount } from 'svelte';
import { describe, expect, it } from 'vitest';
import DisplayScalingMenu from './DisplayScalingMenu.svelte';
import DisplayScalingPanel from './DisplayScalingPanel.svelte';
import { useDisplayScaling } from './displayScaling';

describe('DisplayScalingMenu', () => {
  it('shows the zoom over the icon after each change of auto-fit or zoom', () => {
    const scaling = useDisplayScaling();
    scaling.auto.set(true);
    const target = document.createElement('div');
    document.body.append(target);
    const app = mount(DisplayScalingMenu, { target });
    flushSync();
    expect(target.querySelector('.zoom-flash')).toBeNull();
    expect(target.querySelector('.text-secondary')).not.toBeNull();

    scaling.auto.set(false);
    flushSync();
    expect(target.querySelector('.zoom-flash')?.textContent?.trim()).toBe(`${Math.floor(scaling.zoom.value)}%`);
    expect(target.querySelector('.text-secondary')).toBeNull();

    unmount(app);
    target.remove();
  });

  it('menu: the toggle binds auto-fit; the step row is dimmed while it is on and steps by 5', () => {
    const scaling = useDisplayScaling();
    scaling.auto.set(true);
    const target = document.createElement('div');
    document.body.append(target);
    const app = mount(DisplayScalingPanel, { target, props: { close: () => {} } });
    flushSync();
    const toggle = target.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
    const row = target.querySelector('[aria-disabled]')!;
    expect([toggle.checked, row.classList.contains('opacity-20'), row.classList.contains('pointer-events-none')]).toEqual([true, true, true]);

    toggle.click();
    flushSync();
    expect(scaling.auto.value).toBe(false);
    expect(row.classList.contains('opacity-20')).toBe(false);

    const before = scaling.zoom.value;
    (target.querySelector('[aria-label="Zoom out"]') as HTMLButtonElement).click();
    flushSync();
    expect(scaling.zoom.value).toBe(Math.max(30, before - 5));
    expect(target.textContent).toContain(`${Math.floor(scaling.zoom.value)}%`);
    unmount(app);
    target.remove();
  });
});
