import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';

export { openShortcutEditor } from './openEditor';

const ShortcutChooserDialog = lazyView(() => import('./ShortcutChooserDialog.svelte'));

export function openShortcutChooser(props: { lastUsedId: string; onSelected?: (id: string) => void }): ModalId {
  return openLazyModal(ShortcutChooserDialog, props);
}
