import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ENDPOINT_CONFIG } from '../../shell/config/endpoints';
import { themeStore } from '../../shell/theme/themeStore';
import { setAccessToken } from '../../session/session/state';
import AdvancedChartFrame from './AdvancedChartFrame.svelte';
import { chartAddress, httpOrigin } from './advancedChart';

const CHART_ORIGIN = new URL(ENDPOINT_CONFIG.CHART_BASE_URL).origin;
const mounted: Array<ReturnType<typeof mount>> = [];

function render(props: { code: string; class?: string }) {
  const target = document.createElement('div');
  document.body.appendChild(target);
  const view = mount(AdvancedChartFrame, { target, props });
  mounted.push(view);
  flushSync();
  return target;
}

/** Loads the shown frame and spies on what is posted to it. */
function loadFrame(root: HTMLElement) {
  const frame = root.querySelector('iframe')!;
  const post = vi.spyOn(frame.contentWindow!, 'postMessage').mockImplementation(() => {});
  frame.dispatchEvent(new Event('load'));
  flushSync();
  return { frame, post };
}

function tell(source: Window | null, origin: string, data: unknown) {
  window.dispatchEvent(new MessageEvent('message', { data, origin, source }));
  flushSync();
}

beforeEach(() => {
  themeStore.setUserTheme('dark');
  setAccessToken('token-1');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('chart address', () => {
  it.each([
    [true, 'toolbarbg=f1f3f6&studies=%5B%5D&theme=light'],
    [false, 'toolbarbg=1f222b&studies=%5B%5D&theme=dark'],
  ])('keeps the query order with light %s', (light, part) => {
    const address = chartAddress('BBCA', light, { CHART_BASE_URL: 'https://c.example/chart', CHART_API_BASE_URL: 'https://c.example/api/chart//' });
    expect(address).toBe(
      `https://c.example/chart?symbol=IDX%3ABBCA&interval=D&symboledit=1&saveimage=0&${part}&apibase=https%3A%2F%2Fc.example%2Fapi%2Fchart`,
    );
  });

  it.each([
    ['https://c.example:8443/chart?x=1', 'https://c.example:8443'],
    ['http://127.0.0.1:4000/chart', 'http://127.0.0.1:4000'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['not a url', null],
  ])('frames only http(s): %s', (address, origin) => expect(httpOrigin(address)).toBe(origin));
});

describe('AdvancedChartFrame', () => {
  it('frames the chart page with the theme read when built, under a loading cover until it loads', () => {
    const root = render({ code: 'BBCA', class: 'h-80' });
    const box = root.firstElementChild as HTMLElement;
    expect(box.className).toBe('h-80 relative flex flex-1 p-2 pt-1');
    const frame = root.querySelector('iframe')!;
    expect(frame.title).toBe('Trading View');
    // Its scripts on its own origin, nothing past the frame.
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-same-origin');
    expect(frame.getAttribute('allow')).toBe('fullscreen');
    expect(frame.getAttribute('src')).toBe(chartAddress('BBCA', false, ENDPOINT_CONFIG));
    expect(root.querySelector('.bg-base-100 svg')).not.toBeNull();
    themeStore.setUserTheme('light');
    flushSync();
    expect(root.querySelector('iframe')).toBe(frame);
    loadFrame(root);
    expect(root.querySelector('.bg-base-100 svg')).toBeNull();
  });

  it('posts the token to the chart page origin only, after the load and again on every new token', () => {
    const root = render({ code: 'BBCA' });
    const { post } = loadFrame(root);
    expect(post.mock.calls).toEqual([[{ token: 'token-1' }, CHART_ORIGIN]]);
    setAccessToken('token-2');
    flushSync();
    expect(post.mock.calls.at(-1)).toEqual([{ token: 'token-2' }, CHART_ORIGIN]);
    setAccessToken('');
    flushSync();
    expect(post).toHaveBeenCalledTimes(2);
  });

  it('ignores an "error" from another origin or another window, and shows one from the page with a retry that makes a new frame', () => {
    const root = render({ code: 'BBCA' });
    const { frame } = loadFrame(root);
    tell(frame.contentWindow, 'http://evil.example', { type: 'error' });
    tell(window, CHART_ORIGIN, { type: 'error' });
    tell(frame.contentWindow, CHART_ORIGIN, { type: 'other' });
    expect(root.textContent).not.toContain('Something went wrong');
    tell(frame.contentWindow, CHART_ORIGIN, { type: 'error' });
    expect(root.textContent).toContain('Something went wrong');
    expect(root.querySelector('iframe')).toBeNull();
    expect(console.error).toHaveBeenCalledWith('tv error', { type: 'error' });

    root.querySelector('button')!.click();
    flushSync();
    const again = root.querySelector('iframe')!;
    expect(again).not.toBe(frame);
    expect(again.getAttribute('src')).toBe(frame.getAttribute('src'));
    expect(root.querySelector('.bg-base-100 svg')).not.toBeNull();
  });

  it('hears no message while loading', () => {
    const root = render({ code: 'BBCA' });
    const frame = root.querySelector('iframe')!;
    tell(frame.contentWindow, CHART_ORIGIN, { type: 'error' });
    expect(root.textContent).not.toContain('Something went wrong');
  });

  it('frames nothing for an empty code', () => {
    const root = render({ code: '' });
    expect(root.querySelector('iframe')).toBeNull();
    expect(root.querySelector('.bg-base-100 svg')).not.toBeNull();
  });
});
