import { formatDate } from '../shell/format/date';

/** The build revision's commit part: "16f036a.2026-06-26" -> "16f036a". */
export function buildIdOf(revision: string): string {
  return revision.split('.')[0] ?? '';
}

/** The build revision's date part as "Jun 26, 2026" (a calendar day, read as that local day). */
export function buildDateOf(revision: string): string {
  const at = revision.indexOf('.');
  const text = at < 0 ? '' : revision.slice(at + 1);
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return text;
  return formatDate(new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])), { lang: 'en-US' });
}

export type BrowserIconKey = 'chrome' | 'edge' | 'opera' | 'safari' | 'firefox' | 'globe';
const BROWSER_NAMES: ReadonlyArray<Exclude<BrowserIconKey, 'globe'>> = ['chrome', 'edge', 'opera', 'safari', 'firefox'];

/** The first known browser whose name the parsed browser name contains. */
export function browserIconKey(browserName: string | undefined): BrowserIconKey {
  const name = (browserName ?? '').toLowerCase();
  return BROWSER_NAMES.find((known) => name.includes(known)) ?? 'globe';
}

export type OsIconKey = 'windows' | 'apple' | 'linux' | 'desktop';

export function osIconKey(osName: string | undefined): OsIconKey {
  if (osName === 'Windows') return 'windows';
  if (osName === 'macOS') return 'apple';
  if (osName === 'Linux') return 'linux';
  return 'desktop';
}

/**
 * Whether the about page reads "You're running the latest version". In the host never while a check runs
 * (the row then waits under a skeleton), else exactly when no update is on offer. In a browser exactly
 * when no offer is known, a running check included: it never shows "Update Available v" without a version.
 */
export function isUpToDate(state: { host: boolean; loading: boolean; info: unknown }): boolean {
  if (state.host) return !state.loading && !state.info;
  return state.loading || !state.info;
}
