import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { encryptPassword } from '../../ui/session/crypto/encryptPassword';
import { DEMO_USERS, REPO_DIR, type Sim } from './sim';

const HEADERS = { 'Content-Type': 'application/json', 'X-HEADER': 't' };

/** The tokens of a sign-in, as the back end answers them. */
export interface SignInTokens {
  accessToken: string;
  refreshToken: string;
}

/** Signs a user in through the back end (what the sign-in page sends) and answers the tokens. */
export async function apiSignIn(sim: Sim, user: { username: string; password: string } = DEMO_USERS.user): Promise<SignInTokens> {
  const passphrase = JSON.parse(readFileSync(join(REPO_DIR, 'config', 'build-settings.json'), 'utf8')).profiles.sandbox.passphrase;
  const login = await fetch(`${sim.baseUrl}/api/identity/login`, {
    method: 'POST',
    headers: HEADERS,
    body: JSON.stringify({ username: user.username, password: encryptPassword(user.password, passphrase) }),
  });
  if (login.status !== 200) throw new Error(`sign-in of ${user.username} answered ${login.status}`);
  return (await login.json()).data.token as SignInTokens;
}

/** Signs a user in through the back end and answers the access token. */
export async function apiToken(sim: Sim, user: { username: string; password: string } = DEMO_USERS.user): Promise<string> {
  return (await apiSignIn(sim, user)).accessToken;
}

/** One widget of a seeded workspace: its kind and place (ids and stacking are given in order). */
export interface SeedWidget {
  /** Given in order when left out; two workspaces of one user holding the same widgets need ids of their own. */
  id?: string;
  name: string;
  x: number;
  y: number;
  w: number;
  h: number;
  data?: Record<string, unknown>;
}

/** A workspace of the user holding the given widgets, made through the back end; answers the token used. */
export async function seedWorkspace(sim: Sim, widgets: readonly SeedWidget[], name: string): Promise<string> {
  const token = await apiToken(sim);
  const saved = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { ...HEADERS, Authorization: `Bearer ${token}` },
    body: JSON.stringify({
      name,
      widgets: widgets.map((w, i) => ({ id: `5b9d6f0e-1c2a-4e3b-8f4d-${String(i + 1).padStart(12, '0')}`, z: 10 + i, data: {}, ...w })),
    }),
  });
  if (saved.status !== 200) throw new Error(`saving the workspace answered ${saved.status}`);
  return token;
}

/** A workspace of the user holding one watchlist widget, made through the back end; answers the token used. */
export function seedWatchlistWorkspace(sim: Sim, data: Record<string, unknown> = {}, name = 'Watch'): Promise<string> {
  return seedWorkspace(sim, [{ name: 'favorite', x: 16, y: 16, w: 360, h: 420, data }], name);
}

/** The settings the server holds for the first widget of the named workspace. */
export async function savedWidgetData(sim: Sim, token: string, name = 'Watch'): Promise<Record<string, unknown> | undefined> {
  const res = await fetch(`${sim.baseUrl}/api/workspace/workspaces`, { headers: { 'X-HEADER': 't', Authorization: `Bearer ${token}` } });
  const list = (await res.json()).data as { name: string; widgets: { data?: Record<string, unknown> }[] }[];
  return list.find((w) => w.name === name)?.widgets[0]?.data;
}
