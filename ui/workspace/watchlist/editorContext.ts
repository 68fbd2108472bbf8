/** The editor's copy of the codes, read by its search results for their check marks. */
export const EDITOR_CODES = Symbol('watchlist-editor-codes');
export interface EditorCodes {
  has(code: string): boolean;
}
