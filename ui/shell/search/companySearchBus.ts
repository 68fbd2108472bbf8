/** Receives a stock code chosen or typed in the top bar's symbol search. */
export type CompanySearchListener = (code: string) => void;

export interface CompanySearchBus {
  /** Registers a listener (after the earlier ones); returns the function that removes it. */
  onCompanySearch(listener: CompanySearchListener): () => void;
  /** Focuses the top bar's idle search field, which opens the search. */
  focusSearch(): void;
  /** The listeners in registration order. */
  listeners(): readonly CompanySearchListener[];
  /** The top bar registers its idle field here (null when it goes). */
  setSearchField(field: HTMLElement | null): void;
  /** Hands a code to every listener in order; false when there is none. */
  deliver(code: string): boolean;
}

export function createCompanySearchBus(): CompanySearchBus {
  const list: CompanySearchListener[] = [];
  let field: HTMLElement | null = null;
  return {
    onCompanySearch(listener) {
      // Each registration is its own entry, so the same function registered twice is removed once per call.
      const entry: CompanySearchListener = (code) => listener(code);
      list.push(entry);
      return () => {
        const at = list.indexOf(entry);
        if (at >= 0) list.splice(at, 1);
      };
    },
    focusSearch() {
      field?.focus();
    },
    listeners: () => list.slice(),
    setSearchField(next) {
      field = next;
    },
    deliver(code) {
      const current = list.slice();
      if (current.length === 0) return false;
      for (const listener of current) {
        try {
          listener(code);
        } catch (error) {
          // One page's failing listener must not keep the code from the others.
          console.error(error);
        }
      }
      return true;
    },
  };
}

/** The window's one bus between the top bar's search and the pages that take its result. */
export const companySearchBus = createCompanySearchBus();
