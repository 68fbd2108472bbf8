import type { ApiResult } from '../api/apiRequest';
import type { UserDetail } from '../identity/types';

export interface UserDetailLoad {
  fetch: (signal: AbortSignal) => Promise<ApiResult<UserDetail>>;
  onData: (detail: UserDetail) => void;
  /** A failure that was not a cancellation, with the server's message. */
  onError: (message: string) => void;
}

/**
 * Loads the user detail once; the returned function aborts it, after which a late answer (or its failure)
 * is dropped, so leaving the page before the answer shows nothing.
 */
export function loadUserDetail(load: UserDetailLoad): () => void {
  const controller = new AbortController();
  let live = true;
  void load.fetch(controller.signal).then((answer) => {
    if (!live) return;
    if (answer.success && answer.data && typeof answer.data === 'object') load.onData(answer.data);
    else if (!answer.canceled) load.onError(String(answer.message ?? ''));
  });
  return () => {
    live = false;
    controller.abort();
  };
}
