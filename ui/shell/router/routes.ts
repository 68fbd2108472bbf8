import type { Component } from 'svelte';
import type { LazyView } from '../lazy/lazyView';

// A page or layout view, or one whose code loads on first use. Layouts receive the page as their `children` snippet.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type View = Component<any> | LazyView;

export interface PlainRoute {
  path: string;
  page: View;
}

export interface LayoutRoute {
  path: string;
  layout: View;
  children: PlainRoute[];
}

export type Route = PlainRoute | LayoutRoute;

export interface RouteMatch {
  layout: View | null;
  page: View;
}

export type WindowKind = 'main' | 'auth';

export interface WindowOptions {
  title: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  maximized?: boolean;
  decorations: boolean;
  resizable: boolean;
  dragDropEnabled: boolean;
}

export const WINDOW_PRESETS: Readonly<Record<WindowKind, Readonly<WindowOptions>>> = Object.freeze({
  main: Object.freeze({
    minWidth: 1024,
    minHeight: 720,
    maximized: true,
    // The UI draws its own title bar.
    decorations: false,
    resizable: true,
    dragDropEnabled: false,
    title: 'Vantrel',
  }),
  auth: Object.freeze({
    width: 1024,
    height: 720,
    decorations: false,
    resizable: false,
    dragDropEnabled: false,
    title: 'Vantrel',
  }),
});

// Looked up by the exact text: a path with a query or a trailing "/" has no kind.
export const ROUTE_WINDOWS: Readonly<Record<string, WindowKind>> = Object.freeze({
  '/': 'main',
  '/ipo': 'main',
  '/login': 'auth',
  '/register': 'auth',
});

export function windowKindOf(path: string): WindowKind | undefined {
  return Object.prototype.hasOwnProperty.call(ROUTE_WINDOWS, path) ? ROUTE_WINDOWS[path] : undefined;
}

function isLayoutRoute(route: Route): route is LayoutRoute {
  return 'layout' in route;
}

/**
 * Picks the page (and its layout) for a path. Plain routes match exactly; the first layout route
 * whose prefix the path starts with is taken, matched child or not (then `notFound` sits inside it).
 */
export function matchRoute(routes: readonly Route[], path: string, notFound: View): RouteMatch {
  for (const route of routes) {
    if (!isLayoutRoute(route)) {
      if (route.path === path) return { layout: null, page: route.page };
      continue;
    }
    const prefix = route.path === '/' ? '' : route.path;
    if (!path.startsWith(prefix)) continue;
    const child = route.children.find((c) => prefix + c.path === path);
    return { layout: route.layout, page: child ? child.page : notFound };
  }
  return { layout: null, page: notFound };
}

/** Splits "/path?query" into the router's path and query ("?..." or empty). */
export function splitLocation(target: string): { path: string; query: string } {
  const hashAt = target.indexOf('#');
  const noHash = hashAt >= 0 ? target.slice(0, hashAt) : target;
  const at = noHash.indexOf('?');
  const path = at >= 0 ? noHash.slice(0, at) : noHash;
  const query = at >= 0 ? noHash.slice(at) : '';
  return { path: path === '' ? '/' : path, query: query === '?' ? '' : query };
}
