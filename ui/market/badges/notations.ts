import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { Company } from '../../stream/live/types';

const SpecialNotationsDialog = lazyView(() => import('./SpecialNotationsDialog.svelte'));

export type NotationsCompany = Pick<Company, 'code' | 'name' | 'logo' | 'notations'>;

/** Opens the list of the company's special notations on the modal stack. */
export function openSpecialNotations(company: NotationsCompany): void {
  openLazyModal(SpecialNotationsDialog, { company });
}
