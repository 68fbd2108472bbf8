import type { OsFacts } from '../../shell/host';

/** What "update_ignored" holds for an update put off today: its version, "_", the local date. */
export function putOffText(version: string, today: string): string {
  return `${version}_${today}`;
}

/** Whether the stored put-off names this very version and today's date ("yyyy-MM-dd"). */
export function isIgnoredToday(stored: string | null | undefined, version: string, today: string): boolean {
  if (!stored) return false;
  // The date never holds "_"; a version might, so the date is what follows the last one.
  const at = stored.lastIndexOf('_');
  if (at < 0) return false;
  return stored.slice(0, at) === version && stored.slice(at + 1) === today;
}

/** The manifest's platform key for the running system, e.g. "linux-x86_64". */
export function updateTargetKey(facts: Pick<OsFacts, 'platform' | 'arch'> | undefined): string {
  const platform = facts?.platform === 'macos' ? 'darwin' : (facts?.platform ?? '');
  return `${platform}-${facts?.arch ?? ''}`;
}
