import { describe, expect, it, vi } from 'vitest';
import { EnvironmentStore } from './environmentStore.svelte';
import { announceBuild, applyThemeAttributes, blockBrowserContextMenu, followColorScheme, followEnvironment } from './startup';

describe('start-up helpers', () => {
  it('follows the online and offline events until stopped', () => {
    const env = new EnvironmentStore();
    const stop = followEnvironment(window, env);
    window.dispatchEvent(new Event('offline'));
    expect(env.online).toBe(false);
    window.dispatchEvent(new Event('online'));
    expect(env.online).toBe(true);
    stop();
    window.dispatchEvent(new Event('offline'));
    expect(env.online).toBe(true);
  });

  it('follows the prefers-dark query', () => {
    let listener: ((e: { matches: boolean }) => void) | undefined;
    const fakeWin = {
      matchMedia: () => ({ matches: false, addEventListener: (_: string, l: typeof listener) => (listener = l), removeEventListener: vi.fn() }),
    } as unknown as Window;
    const env = new EnvironmentStore();
    followColorScheme(fakeWin, env);
    listener!({ matches: true });
    expect(env.systemTheme).toBe('dark');
    listener!({ matches: false });
    expect(env.systemTheme).toBe('light');
  });

  it('blocks the browser context menu', () => {
    const stop = blockBrowserContextMenu(document);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    stop();
  });

  it('writes the build line and attribute', () => {
    const log = { log: vi.fn() };
    announceBuild(document, log, '16f036a.2026-06-26', '1.0.0');
    expect(log.log).toHaveBeenCalledWith('BUILD_REV:', '16f036a.2026-06-26', '1.0.0');
    expect(document.documentElement.getAttribute('data-build-rev')).toBe('16f036a.2026-06-26');
  });

  it.each([
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['black', false, 'dark'],
  ])('theme %s -> scheme %s', (name, isLight, scheme) => {
    applyThemeAttributes(document, name, isLight);
    expect(document.documentElement.dataset.theme).toBe(name);
    expect(document.documentElement.dataset.scheme).toBe(scheme);
  });
});
