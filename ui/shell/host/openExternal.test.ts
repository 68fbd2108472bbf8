import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toastQueue } from '../toast/toastStore';
import LinkHarness from './LinkHarness.test.svelte';
import { classifyLink, openExternal } from './openExternal';
import { TestBridge } from './testBridge';

let opened: unknown[][];
beforeEach(() => {
  opened = [];
  vi.spyOn(window, 'open').mockImplementation((...args: unknown[]) => {
    opened.push(args);
    return null;
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  TestBridge.uninstall();
  for (const t of get(toastQueue.top)) toastQueue.close(t.id);
});

describe('link addresses', () => {
  it.each([
    ['https://www.vantrel.example/a?b=1', 'external'],
    ['http://127.0.0.1:4000/', 'external'],
    ['mailto:cs@vantrel.example', 'external'],
    ['tel:1500000', 'external'],
    ['HTTPS://EXAMPLE.COM', 'external'],
    ['javascript:alert(1)', 'blocked'],
    [' JavaScript:alert(1)', 'blocked'],
    ['java\nscript:alert(1)', 'blocked'],
    ['data:text/html,<b>x</b>', 'blocked'],
    ['file:///etc/passwd', 'blocked'],
    ['vantrel://localhost/index.html', 'blocked'],
    ['ftp://example.com', 'blocked'],
    ['', 'blocked'],
    ['/about', 'relative'],
    ['#top', 'relative'],
    ['page?x=1', 'relative'],
  ])('%j is %s', (href, kind) => expect(classifyLink(href)).toBe(kind));
});

describe('openExternal', () => {
  it('opens a new tab with noopener in a browser, without a toast', () => {
    openExternal('https://www.vantrel.example');
    expect(opened).toEqual([['https://www.vantrel.example', '_blank', 'noopener']]);
    expect(get(toastQueue.top)).toEqual([]);
  });

  it('asks the host and shows the warning toast at the top inside the host', () => {
    const bridge = new TestBridge().install();
    openExternal('mailto:cs@vantrel.example');
    expect(bridge.calls).toEqual([{ cmd: 'plugin:opener|open_url', args: { url: 'mailto:cs@vantrel.example' } }]);
    expect(get(toastQueue.top).map((t) => [t.message, t.variant])).toEqual([['URL is opening on your browser', 'warning']]);
    expect(opened).toEqual([]);
  });

  it.each(['javascript:alert(1)', 'file:///etc/passwd', '/relative', 'not a url'])('ignores %j everywhere', (url) => {
    openExternal(url);
    const bridge = new TestBridge().install();
    openExternal(url);
    expect(opened).toEqual([]);
    expect(bridge.calls).toEqual([]);
    expect(get(toastQueue.top)).toEqual([]);
  });
});

describe('Link', () => {
  function render(props: Record<string, unknown>) {
    const target = document.createElement('div');
    document.body.append(target);
    const clicks: string[] = [];
    const app = mount(LinkHarness, { target, props: { ...props, onclick: () => clicks.push('clicked') } });
    flushSync();
    const anchor = target.querySelector('a')!;
    return {
      anchor,
      clicks,
      click() {
        const event = new MouseEvent('click', { bubbles: true, cancelable: true });
        anchor.dispatchEvent(event);
        return event;
      },
      done: () => {
        unmount(app);
        target.remove();
      },
    };
  }

  it('with target _blank runs onclick and opens the address outside', () => {
    const link = render({ href: 'https://www.vantrel.example', target: '_blank' });
    expect(link.anchor.getAttribute('rel')).toBe('noopener');
    const event = link.click();
    expect(event.defaultPrevented).toBe(true);
    expect(link.clicks).toEqual(['clicked']);
    expect(opened).toHaveLength(1);
    link.done();
  });

  it('with target _blank and no href runs onclick and opens nothing', () => {
    const link = render({ target: '_blank' });
    link.click();
    expect(link.clicks).toEqual(['clicked']);
    expect(opened).toEqual([]);
    link.done();
  });

  it('renders no href for a blocked address, and a click on it goes nowhere', () => {
    const link = render({ href: 'javascript:alert(1)' });
    expect(link.anchor.hasAttribute('href')).toBe(false);
    const event = link.click();
    expect(event.defaultPrevented).toBe(true);
    expect(link.clicks).toEqual(['clicked']);
    link.done();
  });

  it('leaves an ordinary link alone', () => {
    const link = render({ href: '#section', class: 'link' });
    expect(link.anchor.getAttribute('href')).toBe('#section');
    expect(link.anchor.className).toContain('link');
    const event = link.click();
    expect(event.defaultPrevented).toBe(false);
    expect(link.clicks).toEqual(['clicked']);
    link.done();
  });
});
