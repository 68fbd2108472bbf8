import { derived, get, writable, type Readable } from 'svelte/store';
import type { ApiResult } from '../api/apiRequest';
import { failureText } from '../api/failureText';
import { PIN_LENGTH } from './pinKeys';

export type ChangePinStep = 'current' | 'new' | 'confirm';

export const CHANGE_PIN_SUCCESS_TEXT = 'Successfully change your password';

export const CHANGE_PIN_STEPS: Record<ChangePinStep, { title: string; line: string }> = {
  current: { title: 'Current Trading PIN', line: 'Enter your current 6-digit Trading PIN.' },
  new: { title: 'Create New Trading PIN', line: 'Set a new 6-digit Trading PIN.' },
  confirm: { title: 'Confirm New Trading PIN', line: 'Re-enter your new 6-digit Trading PIN.' },
};

export interface ChangePinState {
  step: ChangePinStep;
  current: string;
  newPin: string;
  confirm: string;
  error: string;
  saving: boolean;
}

export interface ChangePinOptions {
  changePin: (body: { pin: string; newPin: string }) => Promise<ApiResult>;
  /** Told after a successful change (a success toast). */
  onSuccess: () => void;
  /** Leaves the page. */
  onback: () => void;
}

export interface ChangePinController {
  readonly state: Readable<ChangePinState>;
  /** Whether the step's button ("Continue" or "Save") may act. */
  readonly canProceed: Readable<boolean>;
  /** The pad of the current step changed. */
  setPin(pin: string): void;
  /** "Continue" or, on the last step, "Save". */
  proceed(): Promise<void>;
}

const field = (step: ChangePinStep): 'current' | 'newPin' | 'confirm' =>
  step === 'current' ? 'current' : step === 'new' ? 'newPin' : 'confirm';

export function pinOfStep(state: ChangePinState): string {
  return state[field(state.step)];
}

function proceedAllowed(s: ChangePinState): boolean {
  if (s.saving) return false;
  const pin = pinOfStep(s);
  if (pin.length !== PIN_LENGTH) return false;
  return s.step !== 'confirm' || pin === s.newPin;
}

export function createChangePin(options: ChangePinOptions): ChangePinController {
  const state = writable<ChangePinState>({ step: 'current', current: '', newPin: '', confirm: '', error: '', saving: false });
  const patch = (next: Partial<ChangePinState>) => state.update((s) => ({ ...s, ...next }));

  const save = async (s: ChangePinState) => {
    patch({ saving: true });
    const answer = await options.changePin({ pin: s.current, newPin: s.newPin });
    if (answer.success) {
      patch({ saving: false });
      options.onSuccess();
      options.onback();
      return;
    }
    // A refused change starts the three steps again.
    patch({ saving: false, error: failureText(answer), step: 'current', current: '', newPin: '', confirm: '' });
  };

  return {
    state: { subscribe: state.subscribe },
    canProceed: derived(state, proceedAllowed),
    setPin(pin) {
      const s = get(state);
      if (s.saving) return;
      patch({ [field(s.step)]: pin, error: '' } as Partial<ChangePinState>);
    },
    async proceed() {
      const s = get(state);
      if (!proceedAllowed(s)) return;
      if (s.step === 'current') patch({ step: 'new' });
      else if (s.step === 'new') patch({ step: 'confirm' });
      else await save(s);
    },
  };
}
