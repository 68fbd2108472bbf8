/**
 * Opening the cash dialog from views that the cash views themselves depend on (the order form). The
 * application hands its opener in once.
 */
export type CashDialogTab = 'deposit' | 'withdraw';

let opener: ((tab: CashDialogTab) => void) | undefined;

export function setCashDialogOpener(next: ((tab: CashDialogTab) => void) | undefined): void {
  opener = next;
}

export const hasCashDialogOpener = (): boolean => opener !== undefined;

export function openCashDialog(tab: CashDialogTab): boolean {
  if (!opener) return false;
  opener(tab);
  return true;
}
