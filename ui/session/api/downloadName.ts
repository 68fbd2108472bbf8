/**
 * The first `filename=` parameter of a Content-Disposition header: an optional double quote, then
 * every character up to the next double quote or the end of the header. Null when there is none.
 */
export function contentDispositionFileName(header: string | null | undefined): string | null {
  if (!header) return null;
  const match = /filename=(?:")?([^"]*)/i.exec(header);
  return match ? match[1] : null;
}

/**
 * A name from the server becomes the save dialog's default path, so it must not be able to point
 * anywhere else: path separators, ".." and control characters are dropped.
 */
export function safeFileName(name: string): string {
  let out = name.replace(/[/\\]/g, '').replace(/[\u0000-\u001f\u007f]/g, '');
  while (out.includes('..')) out = out.split('..').join('');
  return out.trim();
}

/** The name a download is saved under: the caller's, else the server's (made safe), else "download". */
export function downloadFileName(given: string | undefined, contentDisposition: string | null): string {
  if (given) return given;
  const fromHeader = contentDispositionFileName(contentDisposition);
  const safe = fromHeader === null ? '' : safeFileName(fromHeader);
  return safe || 'download';
}

/** The save dialog's one filter: named by the extension in upper case (the whole name without a "."). */
export function saveFilter(fileName: string): { name: string; extensions: string[] } {
  const dot = fileName.lastIndexOf('.');
  const ext = dot >= 0 ? fileName.slice(dot + 1) : fileName;
  return { name: ext.toUpperCase(), extensions: [ext] };
}
