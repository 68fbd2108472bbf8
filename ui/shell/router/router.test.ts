import { describe, expect, it, vi } from 'vitest';
import { Router } from './router.svelte';
import type { WindowHost } from './windows';

function makeRouter(initialUrl: string, inHost: boolean) {
  const host: WindowHost = { createWindow: vi.fn(async () => undefined), closeCurrentWindow: vi.fn(async () => undefined) };
  const reload = vi.fn();
  return { router: new Router({ initialUrl, inHost: () => inHost, host, reload }), host, reload };
}

describe('Router', () => {
  it('starts at the window address with its query', () => {
    const { router } = makeRouter('app://localhost/login?to=%2Fportfolio', true);
    expect(router.current).toBe('/login');
    expect(router.search.get('to')).toBe('/portfolio');
  });

  it('starts at "/" for an empty path', () => {
    expect(makeRouter('app://localhost', true).router.current).toBe('/');
  });

  it('in the host, going to /login from a main window opens the auth window and keeps its own path', async () => {
    const { router, host } = makeRouter('app://localhost/', true);
    router.goto('/watchlist');
    expect(router.current).toBe('/watchlist');
    router.goto('/login');
    expect(router.current).toBe('/watchlist');
    expect(host.createWindow).toHaveBeenCalledWith(expect.objectContaining({ label: 'auth', url: '/login', width: 1024 }));
    await vi.waitFor(() => expect(host.closeCurrentWindow).toHaveBeenCalled());
  });

  it('in the host, a path with a query shows in the current window', () => {
    const { router, host } = makeRouter('app://localhost/', true);
    router.goto('/login?to=%2Fbonds', { replace: true });
    expect(router.current).toBe('/login');
    expect(router.search.get('to')).toBe('/bonds');
    expect(host.createWindow).not.toHaveBeenCalled();
  });

  it('in the host, "/" from the auth window opens the main window', () => {
    const { router, host } = makeRouter('app://localhost/login', true);
    router.goto('/');
    expect(router.current).toBe('/login');
    expect(host.createWindow).toHaveBeenCalledWith(expect.objectContaining({ label: 'main', url: '/', maximized: true }));
  });

  it('in a browser every path is shown in the one page, and the query resets', () => {
    const { router, host } = makeRouter('http://127.0.0.1:4000/?trade=abc', false);
    expect(router.search.get('trade')).toBe('abc');
    router.goto('/login');
    expect(router.current).toBe('/login');
    expect(router.query).toBe('');
    expect(host.createWindow).not.toHaveBeenCalled();
  });

  it('reload delegates to the page reload', () => {
    const { router, reload } = makeRouter('http://x/', false);
    router.reload();
    expect(reload).toHaveBeenCalledOnce();
  });
});
