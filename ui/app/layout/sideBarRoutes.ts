import { CONTACT_INFO } from '../../shell/config/contact';
import { openExternal } from '../../shell/host/openExternal';

export type SideBarIcon = 'layout' | 'star' | 'pie-chart' | 'bar-chart' | 'lamp' | 'rocket' | 'certificate';

export interface SideBarRoute {
  label: string;
  link: string;
  icon: SideBarIcon;
  /** Runs instead of going to the link. */
  onclick?: () => void;
}

/** The side bar's page links, in three groups. "/eipo" is never routed: it opens the outside service. */
export const SIDEBAR_ROUTES: readonly (readonly SideBarRoute[])[] = [
  [
    { label: 'Workspace', link: '/', icon: 'layout' },
    { label: 'Watchlist', link: '/watchlist', icon: 'star' },
    { label: 'Portfolio', link: '/portfolio', icon: 'pie-chart' },
    { label: 'Markets', link: '/markets', icon: 'bar-chart' },
  ],
  [{ label: 'Insights', link: '/insights', icon: 'lamp' }],
  [
    { label: 'e-IPO', link: '/eipo', icon: 'rocket', onclick: () => openExternal(CONTACT_INFO.IPO_URL) },
    { label: 'Bonds', link: '/bonds', icon: 'certificate' },
  ],
];

/** Persisted under this key: whether the side bar is expanded (shared by every window). */
export const SIDEBAR_EXPAND_KEY = 'sidebar-expand';

/** A click on an entry: its own action, else the link. */
export function runSideBarRoute(route: SideBarRoute, goto: (path: string) => void): void {
  if (route.onclick) route.onclick();
  else goto(route.link);
}

export const isActiveRoute = (route: SideBarRoute, current: string): boolean => route.link === current;
