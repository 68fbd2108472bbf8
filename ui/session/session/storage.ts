/** Page storage that may be missing or refuse access (private modes); failures read as "nothing stored". */
export function storageGet(storage: () => Storage, key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}

export function storageSet(storage: () => Storage, key: string, value: string): void {
  try {
    storage().setItem(key, value);
  } catch {
    /* storage refused: the value lives only as long as the page */
  }
}

export function storageRemove(storage: () => Storage, key: string): void {
  try {
    storage().removeItem(key);
  } catch {
    /* nothing to remove */
  }
}

export const local = (): Storage => window.localStorage;
export const perWindow = (): Storage => window.sessionStorage;
