import { lazyView } from '../shell/lazy/lazyView';
import { openLazyModal } from '../shell/lazy';

export const embedViewerView = lazyView(() => import('./EmbedViewerDialog.svelte'));

/** Frames a video (or a PDF report, with `pdf`) in a dialog; `width` is a width class such as "w-[50vw]". */
export function openEmbedViewer(title: string, link: string, width?: string, pdf = false): void {
  openLazyModal(embedViewerView, { title, link, class: width, pdf });
}
