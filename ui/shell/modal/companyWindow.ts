/**
 * Opening the stock window from any view. The window itself is composed above the kit; the application
 * hands its opener in once, so views deep in a subsystem can open it without importing it (which would
 * make the window's own tree depend on itself).
 */
export interface CompanyWindowRequest {
  code?: string;
  initTab?: 'market' | 'order' | 'fast' | 'chart' | 'ca' | 'news' | 'financials' | 'profile';
  initType?: 'BUY' | 'SELL';
  initPrice?: number;
  /** An order of today to amend (the trading subsystem's `Order`). */
  amendOrder?: unknown;
  onClose?: () => void;
}

type Opener = (request: CompanyWindowRequest) => boolean;

let opener: Opener | undefined;

export function setCompanyWindowOpener(next: Opener | undefined): void {
  opener = next;
}

/** False when no window could be opened (no opener yet, or the window refused). */
export function openCompanyWindow(request: CompanyWindowRequest): boolean {
  return opener ? opener(request) : false;
}
