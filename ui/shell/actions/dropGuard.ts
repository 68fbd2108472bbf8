// Document-wide drag-and-drop guard, installed once per page.
// Every "dragover" is allowed so elements anywhere can take drops; a file dropped where nothing
// takes it would otherwise make the browser open the file in place of the application.

let installed = false;

function carriesFiles(e: DragEvent): boolean {
  const types = e.dataTransfer?.types;
  return !!types && Array.from(types).includes('Files');
}

const onDragOver = (e: DragEvent) => e.preventDefault();

// Bubble phase: an element's own drop handler has already run by the time this sees the event.
const onDrop = (e: DragEvent) => {
  if (carriesFiles(e)) e.preventDefault();
};

export function installDropGuard(doc: Document = document): void {
  if (installed) return;
  installed = true;
  doc.addEventListener('dragover', onDragOver);
  doc.addEventListener('drop', onDrop);
}

/** For tests: removes the guard so it can be installed again. */
export function uninstallDropGuard(doc: Document = document): void {
  if (!installed) return;
  installed = false;
  doc.removeEventListener('dragover', onDragOver);
  doc.removeEventListener('drop', onDrop);
}
