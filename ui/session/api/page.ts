import { reloadAfterPendingWork } from '../../shell/lifecycle';

/** Page-level actions of the request and session code, in one object so tests can observe them. */
export const page = {
  /** Reloads once the pending saves have gone out. */
  reload(): void {
    void reloadAfterPendingWork();
  },
};
