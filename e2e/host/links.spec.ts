import { test, expect } from '@playwright/test';
import { HostProcess, TestUser, waitFor } from '../support/host';

// [name, link attributes, click options, goes to the system's default program?]
const CASES: [string, { href?: string; target?: string; nested?: boolean }, MouseEventInit & { handledFirst?: boolean }, boolean][] = [
  ['_blank https, other origin', { href: 'https://example.invalid/a', target: '_blank' }, {}, true],
  ['_blank http, other origin', { href: 'http://example.invalid/b', target: '_blank' }, {}, true],
  ['_blank mailto', { href: 'mailto:cs@example.invalid', target: '_blank' }, {}, true],
  ['_blank tel', { href: 'tel:+62215550000', target: '_blank' }, {}, true],
  ['Ctrl click, no target', { href: 'https://example.invalid/ctrl' }, { ctrlKey: true }, true],
  ['Shift click, no target', { href: 'https://example.invalid/shift' }, { shiftKey: true }, true],
  ['click on an element inside a _blank link', { href: 'https://example.invalid/nested', target: '_blank', nested: true }, {}, true],
  ['plain left click, no target', { href: 'https://example.invalid/plain' }, {}, false],
  ['_blank with another scheme', { href: 'ftp://example.invalid/file', target: '_blank' }, {}, false],
  ['_blank data address', { href: 'data:text/plain,hi', target: '_blank' }, {}, false],
  ['_blank same origin', { href: '/login', target: '_blank' }, {}, false],
  ['_blank with Alt held', { href: 'https://example.invalid/alt', target: '_blank' }, { altKey: true }, false],
  ['_blank with Meta held', { href: 'https://example.invalid/meta', target: '_blank' }, { metaKey: true }, false],
  ['_blank with the middle button', { href: 'https://example.invalid/middle', target: '_blank' }, { button: 1 }, false],
  ['_blank already handled by the page', { href: 'https://example.invalid/handled', target: '_blank' }, { handledFirst: true }, false],
  ['_blank without an address', { target: '_blank' }, {}, false],
];

test('link clicks: which go to the system\'s default program and which stay in the web view', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const taken = await host.eval<Record<string, boolean>>(`
      const cases = ${JSON.stringify(CASES)};
      const out = {};
      for (const [name, attrs, opts] of cases) {
        const a = document.createElement('a');
        if (attrs.href) a.setAttribute('href', attrs.href);
        if (attrs.target) a.target = attrs.target;
        a.textContent = name;
        let clicked = a;
        if (attrs.nested) { clicked = document.createElement('span'); clicked.textContent = 'inner'; a.append(clicked); }
        document.body.append(a);
        const first = (e) => e.preventDefault();
        if (opts.handledFirst) a.addEventListener('click', first);
        let prevented = null;
        // Runs after the host's link script (registered before any page script); keeps the page here.
        const last = (e) => { prevented = e.defaultPrevented; e.preventDefault(); };
        window.addEventListener('click', last);
        const { handledFirst, ...init } = opts;
        clicked.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...init }));
        window.removeEventListener('click', last);
        out[name] = opts.handledFirst ? false : prevented;
        a.remove();
      }
      return out;`);
    const expected = Object.fromEntries(CASES.map(([name, , , opens]) => [name, opens]));
    expect(taken).toEqual(expected);

    const opened = CASES.filter(([, , , opens]) => opens).map(([, attrs]) => attrs.href!);
    await waitFor(() => user.opened().length >= opened.length, 'the default program to receive every address');
    expect([...user.opened()].sort()).toEqual([...opened].sort());
    expect(await host.eval('return location.pathname')).toBe('/');
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});

test('open_url refuses addresses outside the opener scope', async () => {
  const user = new TestUser();
  const host = new HostProcess(user);
  try {
    await host.ready();
    const r = await host.eval(`
      const out = {};
      for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'ftp://example.invalid/']) {
        try { await host.invoke('plugin:opener|open_url', { url }); out[url] = 'opened'; } catch (e) { out[url] = e; }
      }
      return out;`);
    expect(r).toEqual({
      'file:///etc/passwd': 'Not allowed to open url file:///etc/passwd',
      'javascript:alert(1)': 'Not allowed to open url javascript:alert(1)',
      'ftp://example.invalid/': 'Not allowed to open url ftp://example.invalid/',
    });
    await host.eval(`await host.invoke('plugin:opener|open_url', { url: 'tel:+62215550001' }); return null`);
    await waitFor(() => user.opened().includes('tel:+62215550001'), 'the tel: address to open');
  } finally {
    host.stop();
    await user.disposeWhenReleased();
  }
});
