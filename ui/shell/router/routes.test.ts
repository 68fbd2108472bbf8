import { describe, expect, it } from 'vitest';
import { matchRoute, ROUTE_WINDOWS, splitLocation, WINDOW_PRESETS, windowKindOf, type Route, type View } from './routes';

const view = (name: string) => ({ name }) as unknown as View;
const Login = view('Login');
const Register = view('Register');
const Layout = view('Layout');
const Workspace = view('Workspace');
const Ipo = view('Ipo');
const Bonds = view('Bonds');
const NotFound = view('NotFound');

const table: Route[] = [
  { path: '/login', page: Login },
  { path: '/register', page: Register },
  {
    path: '/',
    layout: Layout,
    children: [
      { path: '/', page: Workspace },
      { path: '/ipo', page: Ipo },
      { path: '/bonds', page: Bonds },
    ],
  },
];

describe('matchRoute', () => {
  it.each([
    ['/login', null, Login],
    ['/register', null, Register],
    ['/', Layout, Workspace],
    ['/ipo', Layout, Ipo],
    ['/bonds', Layout, Bonds],
    ['/bonds/x', Layout, NotFound],
    ['/login/', Layout, NotFound],
    ['/nowhere', Layout, NotFound],
  ])('%s', (path, layout, page) => {
    expect(matchRoute(table, path, NotFound)).toEqual({ layout, page });
  });

  it('takes the first layout route whose prefix matches, and shows NotFound alone without any match', () => {
    const nested: Route[] = [
      { path: '/a', layout: Layout, children: [{ path: '/b', page: Bonds }] },
      { path: '/a/c', page: Ipo },
    ];
    expect(matchRoute(nested, '/a/b', NotFound)).toEqual({ layout: Layout, page: Bonds });
    expect(matchRoute(nested, '/a/c', NotFound)).toEqual({ layout: Layout, page: NotFound });
    expect(matchRoute(nested, '/z', NotFound)).toEqual({ layout: null, page: NotFound });
  });
});

describe('window kinds', () => {
  it.each([
    ['/', 'main'],
    ['/ipo', 'main'],
    ['/login', 'auth'],
    ['/register', 'auth'],
    ['/login?to=%2Fbonds', undefined],
    ['/login/', undefined],
    ['/watchlist', undefined],
    ['constructor', undefined],
  ])('%s -> %s', (path, kind) => {
    expect(windowKindOf(path)).toBe(kind);
  });

  it('presets: main is resizable and maximised, auth fixed at 1024 x 720', () => {
    expect(WINDOW_PRESETS.main).toEqual({
      minWidth: 1024, minHeight: 720, maximized: true, decorations: false, resizable: true, dragDropEnabled: false, title: 'Vantrel',
    });
    expect(WINDOW_PRESETS.auth).toEqual({
      width: 1024, height: 720, decorations: false, resizable: false, dragDropEnabled: false, title: 'Vantrel',
    });
    expect(Object.keys(ROUTE_WINDOWS)).toHaveLength(4);
  });
});

describe('splitLocation', () => {
  it.each([
    ['/portfolio', '/portfolio', ''],
    ['/login?to=%2Fbonds', '/login', '?to=%2Fbonds'],
    ['/login?', '/login', ''],
    ['?x=1', '/', '?x=1'],
    ['/a?b=1#frag', '/a', '?b=1'],
  ])('%s', (input, path, query) => {
    expect(splitLocation(input)).toEqual({ path, query });
  });
});
