import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import { TestBridge } from '../host/testBridge';
import GeneralSettingsPage from './GeneralSettingsPage.svelte';
import { useDisplayScaling } from './displayScaling';
import { themeStore } from './themeStore';

function render() {
  const target = document.createElement('div');
  document.body.append(target);
  const app = mount(GeneralSettingsPage, { target });
  flushSync();
  return {
    target,
    done() {
      unmount(app);
      target.remove();
    },
  };
}

function change(element: HTMLSelectElement | HTMLInputElement, value: string, type: 'change' | 'input') {
  element.value = value;
  element.dispatchEvent(new Event(type, { bubbles: true }));
  flushSync();
}

afterEach(() => TestBridge.uninstall());

describe('GeneralSettingsPage', () => {
  it('offers the four themes, capitalised, and sets the chosen one', () => {
    const page = render();
    const select = page.target.querySelector<HTMLSelectElement>('select[aria-label="Theme"]')!;
    expect([...select.options].map((o) => o.textContent)).toEqual(['Light', 'Dark', 'Black', 'System']);
    change(select, 'black', 'change');
    expect(themeStore.userTheme.value).toBe('black');
    expect(localStorage.getItem('theme')).toBe('black');
    expect(page.target.textContent).not.toContain('Screen Scaling');
    page.done();
  });

  it('in the host binds the scaling mode and moves the zoom by the slider', () => {
    const bridge = new TestBridge().install();
    bridge.answers.set('plugin:window|current_monitor', () => null);
    bridge.answers.set('plugin:event|listen', () => 1);
    bridge.answers.set('plugin:event|unlisten', () => null);
    const scaling = useDisplayScaling();
    scaling.auto.set(true);
    const page = render();
    expect(page.target.textContent).toContain('Display');
    expect(page.target.textContent).toContain('Control how large or compact content appears on your screen.');
    const slider = page.target.querySelector<HTMLInputElement>('input[type="range"]')!;
    const mode = page.target.querySelector<HTMLSelectElement>('select[aria-label="Screen Scaling"]')!;
    expect([slider.disabled, mode.value, slider.min, slider.max, slider.step]).toEqual([true, 'auto', '30', '165', '5']);

    change(mode, 'manual', 'change');
    expect(scaling.auto.value).toBe(false);
    expect(slider.disabled).toBe(false);

    const start = scaling.zoom.value;
    change(slider, String(start + 20), 'input');
    expect(scaling.zoom.value).toBe(start + 20);
    expect(page.target.textContent).toContain(`${start + 20}%`);
    page.done();
  });
});
