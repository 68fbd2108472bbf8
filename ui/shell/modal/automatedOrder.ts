/**
 * Opening the automated-order dialog from views below it. The dialog depends on the portfolio views, so
 * they cannot import it; the application hands its opener in once.
 */
export interface AutomatedOrderRequest {
  code?: string;
  /** The form tab's label, such as "Stop Loss". */
  initTab?: string;
}

type Opener = (request: AutomatedOrderRequest) => void;

let opener: Opener | undefined;

export function setAutomatedOrderOpener(next: Opener | undefined): void {
  opener = next;
}

export const hasAutomatedOrderOpener = (): boolean => opener !== undefined;

/** False when there is no opener in this build. */
export function openAutomatedOrder(request: AutomatedOrderRequest): boolean {
  if (!opener) return false;
  opener(request);
  return true;
}
