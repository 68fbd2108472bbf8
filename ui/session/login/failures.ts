export interface ResultLike {
  success: boolean;
  code?: number;
  canceled?: boolean;
  message?: string;
}

/** No usable answer: cancelled, the client's 501 or a server error. Shown as a toast, not in the form. */
export function isNetworkLike(result: ResultLike): boolean {
  if (result.success) return false;
  if (result.canceled) return true;
  const code = result.code ?? 0;
  return code === 501 || code >= 500;
}

export type FailureDisplay = { kind: 'toast' | 'form'; text: string };

export function wizardFailure(result: ResultLike, formFallback: string): FailureDisplay {
  if (isNetworkLike(result)) return { kind: 'toast', text: result.message || 'Network error, please try again' };
  return { kind: 'form', text: result.message || formFallback };
}
