import { lazyView } from '../shell/lazy/lazyView';
import type { Route, View } from '../shell/router/routes';

// In order. Every path other than "/login" and "/register" falls to the "/" layout route, so an
// unknown path shows the not-found page inside the main layout. The pages under "/" join this table as they are
// built. Each page and the layout
// load with their first visit, so the sign-in window never fetches the main window's code.
export const routes: readonly Route[] = [
  { path: '/login', page: lazyView(() => import('../session/login/LoginPage.svelte')) },
  { path: '/register', page: lazyView(() => import('../session/login/RegisterPage.svelte')) },
  {
    path: '/',
    layout: lazyView(() => import('./layout/MainLayout.svelte')),
    children: [
      { path: '/', page: lazyView(() => import('../workspace/WorkspacePage.svelte')) },
      { path: '/ipo', page: lazyView(() => import('./pages/IpoPage.svelte')) },
      { path: '/markets', page: lazyView(() => import('./pages/MarketsPage.svelte')) },
      { path: '/watchlist', page: lazyView(() => import('./pages/WatchlistPage.svelte')) },
      { path: '/insights', page: lazyView(() => import('./pages/InsightsPage.svelte')) },
      { path: '/bonds', page: lazyView(() => import('./pages/BondsPage.svelte')) },
      { path: '/portfolio', page: lazyView(() => import('./pages/PortfolioPage.svelte')) },
    ],
  },
];

export const notFoundPage: View = lazyView(() => import('./pages/NotFoundPage.svelte'));
