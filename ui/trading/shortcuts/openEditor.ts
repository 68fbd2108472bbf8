import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';
import type { ShortcutSet } from './types';

const ShortcutEditorDialog = lazyView(() => import('./ShortcutEditorDialog.svelte'));

/** The editor of one set, or of a new one without a set. */
export function openShortcutEditor(el?: ShortcutSet): ModalId {
  return openLazyModal(ShortcutEditorDialog, { el });
}
