import { currentWindowLabel, inHost } from '../host/bridge';
import { stopSendingPendingWork } from './pendingWork';

const KEPT_WORK_KEY = 'app-kept-work';

const keepers = new Map<string, () => unknown>();

/**
 * Registers what a store would send, for the moment it cannot be sent (the server refused the session's
 * token): `keep` gives the unsent work as plain data, or undefined when nothing waits. Returns the removal.
 */
export function registerKeptWork(name: string, keep: () => unknown): () => void {
  keepers.set(name, keep);
  return () => {
    if (keepers.get(name) === keep) keepers.delete(name);
  };
}

function place(): { storage: Storage; key: string } | undefined {
  try {
    // A host window's sign-in may come in another web view of the same window label, whose page storage
    // starts empty: the host keeps it in local storage under the label.
    return inHost() ? { storage: localStorage, key: `${KEPT_WORK_KEY}:${currentWindowLabel()}` } : { storage: sessionStorage, key: KEPT_WORK_KEY };
  } catch {
    return undefined;
  }
}

/**
 * The session's token was refused, so what waits to be sent would be refused too: it is written down for
 * the next sign-in of `owner` in this window, and the page sends no more pending work (not even as it goes).
 */
export function keepPendingWork(owner: string): void {
  stopSendingPendingWork();
  const work: Record<string, unknown> = {};
  for (const [name, keep] of keepers) {
    try {
      const data = keep();
      if (data !== undefined) work[name] = data;
    } catch {
      // One failing piece never keeps the others back.
    }
  }
  // A page refused before anyone signed in (its restore) has nothing of its own: what an earlier page
  // kept stays for the sign-in still to come.
  const at = place();
  if (!at || !owner || Object.keys(work).length === 0) return;
  try {
    at.storage.setItem(at.key, JSON.stringify({ owner, work }));
  } catch {
    /* storage refused: the work lives only as long as the page */
  }
}

/** Takes (once) the work of that name kept for `owner`; work kept for someone else is dropped unread. */
export function takeKeptWork(name: string, owner: string | undefined): unknown {
  const at = place();
  if (!at || !owner) return undefined;
  try {
    const text = at.storage.getItem(at.key);
    if (!text) return undefined;
    const kept = JSON.parse(text) as { owner?: unknown; work?: Record<string, unknown> } | null;
    if (!kept || kept.owner !== owner || !kept.work || typeof kept.work !== 'object') {
      at.storage.removeItem(at.key);
      return undefined;
    }
    const data = kept.work[name];
    delete kept.work[name];
    if (Object.keys(kept.work).length === 0) at.storage.removeItem(at.key);
    else at.storage.setItem(at.key, JSON.stringify(kept));
    return data;
  } catch {
    return undefined;
  }
}
