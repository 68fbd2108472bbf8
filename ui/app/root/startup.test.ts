import { describe, expect, it } from 'vitest';
import { EnvironmentStore } from '../../shell/environment/environmentStore.svelte';
import { blockBrowserContextMenu, followEnvironment } from './startup';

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

  it('blocks the browser context menu', () => {
    const stop = blockBrowserContextMenu(document);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    stop();
  });
});
