import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';
import type { Exercise } from './types';

const ExerciseForm = lazyView(() => import('./ExerciseForm.svelte'));

/** The exercise form of a right or warrant, on the modal stack. */
export function openExerciseForm(code: string, exercise?: Exercise, onReset?: () => void): ModalId {
  return openLazyModal(ExerciseForm, { code, exercise, onReset });
}
