import { failureText } from '../api/failureText';
import { get, writable, type Readable } from 'svelte/store';
import type { ApiResult } from '../api/apiRequest';
import type { TradeAuthResult } from '../identity/types';
import { applyPinKey, PIN_LENGTH } from './pinKeys';

export const PIN_VERIFIED_TEXT = 'Verifikasi PIN sukses';
/** How long "verified" shows before the dialog closes. */
export const PIN_CLOSE_DELAY_MS = 300;

export interface PinDialogState {
  pin: string;
  error: string;
  verifying: boolean;
  /** The trading sign-in's answer once the PIN was accepted. */
  verified: TradeAuthResult | null;
  showDigits: boolean;
}

export interface PinDialogOptions {
  loginTrade: (body: { pin: string }) => Promise<ApiResult<TradeAuthResult>>;
  /** Adopts the accepted trading session (the session store's `setTrade`). */
  setTrade: (auth: TradeAuthResult) => void;
  /** True while the window holds a trading session, however it got one. */
  hasTradingSession: Readable<boolean>;
  /** Takes the dialog off the modal stack. */
  close: () => void;
  /** Told once, when the dialog goes away, whether it was verified. */
  onClose?: (verified: boolean) => void;
}

export interface PinDialogController {
  readonly state: Readable<PinDialogState>;
  /** A keydown anywhere in the window. */
  /** Whether the dialog read the key (then it must not also act on the page). */
  handleKey(event: KeyboardEvent): boolean;
  submit(): Promise<void>;
  toggleShowDigits(): void;
  /** The dialog went away: report, then hand a verified answer to the session. Runs once. */
  finish(): void;
}

export function createPinDialog(options: PinDialogOptions): PinDialogController {
  const state = writable<PinDialogState>({ pin: '', error: '', verifying: false, verified: null, showDigits: false });
  const patch = (next: Partial<PinDialogState>) => state.update((s) => ({ ...s, ...next }));
  let finished = false;
  let closeTimer: ReturnType<typeof setTimeout> | undefined;
  let stopWatch: (() => void) | undefined;

  const finish = () => {
    if (finished) return;
    finished = true;
    clearTimeout(closeTimer);
    stopWatch?.();
    const verified = get(state).verified;
    // The report comes first and the session is stored right after, before any awaiting caller resumes.
    options.onClose?.(verified !== null);
    if (verified) options.setTrade(verified);
  };

  const closeNow = () => {
    options.close();
    finish();
  };

  const submit = async () => {
    const s = get(state);
    if (finished || s.verifying || s.verified || s.pin.length < PIN_LENGTH) return;
    patch({ error: '', verifying: true });
    const answer = await options.loginTrade({ pin: s.pin });
    if (finished) return;
    if (answer.success && answer.data) {
      patch({ verifying: false, verified: answer.data });
      closeTimer = setTimeout(closeNow, PIN_CLOSE_DELAY_MS);
    } else {
      patch({ verifying: false, error: failureText(answer), pin: '' });
    }
  };

  // A trading session that arrives meanwhile by other means (the window's restore) makes the PIN moot.
  // Deferred, so that a session already present never closes the dialog while it is being drawn.
  stopWatch = options.hasTradingSession.subscribe((trading) => {
    if (!trading) return;
    queueMicrotask(() => {
      if (!finished && !get(state).verified) {
        finish();
        options.close();
      }
    });
  });

  return {
    state: { subscribe: state.subscribe },
    handleKey(event) {
      const s = get(state);
      if (finished || s.verifying || s.verified) return false;
      const result = applyPinKey(s.pin, event, PIN_LENGTH);
      if (result.submit) {
        void submit();
      } else if (result.appended || result.erased) {
        patch({ pin: result.pin, error: '' });
      }
      return result.submit || result.appended || result.erased;
    },
    submit,
    toggleShowDigits() {
      state.update((s) => ({ ...s, showDigits: !s.showDigits }));
    },
    finish,
  };
}
