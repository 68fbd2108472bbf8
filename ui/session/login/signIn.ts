export const ACCOUNT_STATE_DIALOGS = {
  NEXT_ACCOUNT_LOCKED: {
    title: 'Warning',
    body: 'Too many incorrect attempts. Your account will be locked after the next failed attempt.',
  },
  ACCOUNT_LOCKED: {
    title: 'Account Locked',
    body: 'Too many failed login attempts. Your account has been locked.',
  },
  PASSWORD_EXPIRED: {
    title: 'Password Expired',
    body: 'Please update your password before login.',
  },
} as const;

export type AccountState = keyof typeof ACCOUNT_STATE_DIALOGS;

export type SignInOutcome =
  | { kind: 'success' }
  | { kind: 'dialog'; state: AccountState; title: string; body: string; expiredMode: boolean }
  | { kind: 'toast'; message: string };

export function signInOutcome(result: { success: boolean; message?: string }): SignInOutcome {
  if (result.success) return { kind: 'success' };
  const message = result.message ?? '';
  if (Object.prototype.hasOwnProperty.call(ACCOUNT_STATE_DIALOGS, message)) {
    const state = message as AccountState;
    return { kind: 'dialog', state, ...ACCOUNT_STATE_DIALOGS[state], expiredMode: state === 'PASSWORD_EXPIRED' };
  }
  return { kind: 'toast', message };
}

/** Where a signed-in page goes: the `to` value (made absolute) or home. */
export function afterSignInPath(to: string | null | undefined): string {
  if (!to) return '/';
  return to.startsWith('/') ? to : `/${to}`;
}

/** "16f036a.2026-06-26" -> "16f036a". */
export function buildIdOf(buildRev: string): string {
  const at = buildRev.indexOf('.');
  return at >= 0 ? buildRev.slice(0, at) : buildRev;
}
