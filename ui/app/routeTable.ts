import LoginPage from '../session/login/LoginPage.svelte';
import RegisterPage from '../session/login/RegisterPage.svelte';
import MainLayout from './layout/MainLayout.svelte';
import HomePage from './pages/HomePage.svelte';
import IpoPage from './pages/IpoPage.svelte';
import type { Route } from '../shell/router/routes';

// In order. Every path other than "/login" and "/register" falls to the "/" layout route, so an
// unknown path shows the not-found page inside the main layout. The main layout and the pages under
// "/" (workspace, bonds, watchlist, insights, portfolio, markets) join this table as they are built.
export const routes: readonly Route[] = [
  { path: '/login', page: LoginPage },
  { path: '/register', page: RegisterPage },
  {
    path: '/',
    layout: MainLayout,
    children: [
      { path: '/', page: HomePage },
      { path: '/ipo', page: IpoPage },
    ],
  },
];
