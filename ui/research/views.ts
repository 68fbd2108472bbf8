import { lazyView } from '../shell/lazy/lazyView';
import { openLazyModal } from '../shell/lazy';

export const embedViewerView = lazyView(() => import('./EmbedViewerDialog.svelte'));

/** Frames a PDF report or a video in a dialog; `width` is a width class such as "w-[50vw]". */
export function openEmbedViewer(title: string, link: string, width?: string): void {
  openLazyModal(embedViewerView, { title, link, class: width });
}
