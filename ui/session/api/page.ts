import { get } from 'svelte/store';
import { reloadAfterPendingWork, reloadKeepingPendingWork } from '../../shell/lifecycle';
import { expired, sessionOwner } from '../session/state';

/** Page-level actions of the request and session code, in one object so tests can observe them. */
export const page = {
  /**
   * Reloads once the pending saves have gone out. With the session found expired they would go out with
   * the refused token and fail: they are kept for the same user's next sign-in in this window instead.
   */
  reload(): void {
    if (get(expired)) void reloadKeepingPendingWork(sessionOwner(), () => page.restart());
    else void reloadAfterPendingWork(() => page.restart());
  },
  /** The reload itself. */
  restart(): void {
    location.reload();
  },
};
