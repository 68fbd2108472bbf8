import { describe, expect, it, vi } from 'vitest';
import { WINDOW_PRESETS } from './routes';
import { newMainWindowRequest, openNewMainWindowWith, switchWindowWith, takeTradeHandover, windowForPath, type WindowHost } from './windows';

function fakeHost(create: () => Promise<unknown> = () => Promise.resolve()) {
  const calls: string[] = [];
  const host: WindowHost = {
    createWindow: vi.fn(async (o) => {
      calls.push(`create ${o.label} ${o.url}`);
      return create();
    }),
    closeCurrentWindow: vi.fn(async () => {
      calls.push('close');
    }),
  };
  return { host, calls };
}

describe('windowForPath', () => {
  it.each([
    // [inHost, address path, target, expected label]
    [true, '/', '/login', 'auth'],
    [true, '/', '/register', 'auth'],
    [true, '/', '/', undefined],
    [true, '/', '/ipo', undefined],
    [true, '/', '/watchlist', undefined],
    [true, '/', '/login?to=%2Fbonds', undefined],
    [true, '/login', '/', 'main'],
    [true, '/login', '/ipo', 'main'],
    [true, '/login', '/register', undefined],
    [true, '/register', '/login', undefined],
    [true, '/somewhere', '/', 'main'],
    [true, '/somewhere', '/login', 'auth'],
    [true, '', '/', undefined],
    [false, '/', '/login', undefined],
    [false, '/login', '/', undefined],
  ])('inHost=%s at %s going to %s -> %s', (inHost, addressPath, target, label) => {
    const choice = windowForPath(target, { inHost, addressPath });
    if (label === undefined) {
      expect(choice).toBeUndefined();
    } else {
      expect(choice).toEqual({ label, opts: WINDOW_PRESETS[label as 'main' | 'auth'] });
    }
  });
});

describe('switchWindowWith', () => {
  it('creates the new window before closing this one', async () => {
    const { host, calls } = fakeHost();
    expect(await switchWindowWith(host, 'auth', { ...WINDOW_PRESETS.auth, url: '/login' })).toBe(true);
    expect(calls).toEqual(['create auth /login', 'close']);
    expect(host.createWindow).toHaveBeenCalledWith(expect.objectContaining({ label: 'auth', width: 1024, resizable: false }));
  });

  it('keeps this window open when the host refuses the creation', async () => {
    const { host, calls } = fakeHost(() => Promise.reject(new Error('label already in use')));
    expect(await switchWindowWith(host, 'main', { ...WINDOW_PRESETS.main, url: '/' })).toBe(false);
    expect(calls).toEqual(['create main /']);
    expect(host.closeCurrentWindow).not.toHaveBeenCalled();
  });
});

describe('openNewMainWindowWith', () => {
  it('opens an unmaximised main window labelled by the time, carrying the encoded trading token', async () => {
    const { host, calls } = fakeHost();
    const log = { log: vi.fn(), error: vi.fn() };
    expect(await openNewMainWindowWith(host, 'a+b/c=&d', 1750000000123, log)).toBe(true);
    expect(calls).toEqual(['create main-1750000000123 /?trade=a%2Bb%2Fc%3D%26d']);
    expect(host.createWindow).toHaveBeenCalledWith(expect.objectContaining({ maximized: false, minWidth: 1024, resizable: true }));
    expect(log.log).toHaveBeenCalledWith('Window opened successfully!');
    expect(host.closeCurrentWindow).not.toHaveBeenCalled();
  });

  it('leaves the trade value empty without a token and logs a refusal', async () => {
    expect(newMainWindowRequest(null, 5).url).toBe('/?trade=');
    const { host } = fakeHost(() => Promise.reject('refused'));
    const log = { log: vi.fn(), error: vi.fn() };
    expect(await openNewMainWindowWith(host, undefined, 5, log)).toBe(false);
    expect(log.error).toHaveBeenCalledWith('Failed to open window:', 'refused');
    expect(host.closeCurrentWindow).not.toHaveBeenCalled();
  });

  it('round-trips the token through the query', () => {
    const token = 'x y+z/==%';
    const url = new URL(newMainWindowRequest(token, 1).url, 'app://localhost');
    expect(url.pathname).toBe('/');
    expect(url.searchParams.get('trade')).toBe(token);
  });
});

describe('takeTradeHandover', () => {
  it.each([
    // address, token already stored, address left, token stored after
    ['app://localhost/?trade=a%2Bb%2Fc', null, '/', 'a+b/c'],
    ['app://localhost/?trade=', null, '/', null],
    ['app://localhost/?to=%2Fbonds&trade=t1#top', null, '/?to=%2Fbonds#top', 't1'],
    ['app://localhost/?trade=new', 'own', '/', 'own'],
  ])('%s (stored %s) leaves %s and stores %s', (href, stored, left, after) => {
    let token = stored as string | null;
    const replaced: string[] = [];
    const address = takeTradeHandover({
      href,
      replaceAddress: (url) => replaced.push(url),
      storedToken: () => token,
      storeToken: (t) => (token = t),
    });
    expect(replaced).toEqual([left]);
    expect(token).toBe(after);
    expect(new URL(address).searchParams.has('trade')).toBe(false);
    expect(address.endsWith(left)).toBe(true);
  });

  it('leaves an address without a hand-over alone', () => {
    const replaceAddress = vi.fn();
    const storeToken = vi.fn();
    const href = 'app://localhost/login?to=%2Fportfolio';
    expect(takeTradeHandover({ href, replaceAddress, storedToken: () => null, storeToken })).toBe(href);
    expect(replaceAddress).not.toHaveBeenCalled();
    expect(storeToken).not.toHaveBeenCalled();
  });
});
