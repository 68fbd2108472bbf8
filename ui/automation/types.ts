import { APP_VERSION } from '../shell/config/build';

export type AutomationKind = 'stop-loss' | 'trailing-stop' | 'conditional-order' | 'take-profit';

export const AUTOMATION_KIND_PATHS: Record<AutomationKind, string> = {
  'stop-loss': 'stoploss',
  'trailing-stop': 'trailingStop',
  'conditional-order': 'conditionalOrder',
  'take-profit': 'takeProfit',
};

export const AUTOMATION_TAB_LABELS: Record<AutomationKind, string> = {
  'stop-loss': 'Stop Loss',
  'trailing-stop': 'Trailing Stop',
  'conditional-order': 'Conditional Order',
  'take-profit': 'Take Profit',
};

export type AutomationTabLabel = (typeof AUTOMATION_TAB_LABELS)[AutomationKind];

export type ExecutePriceMode = 'LAST_PRICE' | 'BEST_BID' | 'BEST_OFFER' | 'CUSTOM';
export type TriggerCondition = 'EQUAL' | 'LESS_THAN' | 'LESS_THAN_EQUAL' | 'GREATER_THAN' | 'GREATER_THAN_EQUAL' | 'RANGE';
export type TransactionType = 'BUY' | 'SELL';
/** Text from the server; the known values are listed in `STATUS_LOOKS`. */
export type AutomationStatus = string;

/** A stop loss or a take profit. */
export interface StopLossOrder {
  id: string;
  code: string;
  triggerPrice: number;
  executeQty: number;
  executePriceMode: ExecutePriceMode | string;
  customExecutePrice: number;
  expireDate: string;
  status?: AutomationStatus;
}

export interface TrailingStopOrder {
  id: string;
  code: string;
  triggerPrice: number;
  executeVolume: number;
  stopPercentage: number;
  calculatedStopPrice: number;
  executePriceMode: ExecutePriceMode | string;
  expireDate: string;
  status?: AutomationStatus;
}

export interface ConditionalOrder {
  id: string;
  code: string;
  transactionType: TransactionType | string;
  triggerCondition: TriggerCondition | string;
  triggerPriceStart: number;
  triggerPriceEnd: number;
  executeVolume: number;
  executePriceMode: ExecutePriceMode | string;
  customExecutePrice: number;
  expireDate: string;
  status?: AutomationStatus;
}

export type AutomationRecord = StopLossOrder | TrailingStopOrder | ConditionalOrder;

export interface AutomationRecordOf {
  'stop-loss': StopLossOrder;
  'take-profit': StopLossOrder;
  'trailing-stop': TrailingStopOrder;
  'conditional-order': ConditionalOrder;
}

export type ListTab = 'Active' | 'History' | 'Portfolio';

/** Take profit is offered only in development builds. */
export function takeProfitOffered(version: string = APP_VERSION): boolean {
  return version.includes('dev');
}

/** The dialog's form tabs, in their order. */
export function formKinds(version: string = APP_VERSION): AutomationKind[] {
  const kinds: AutomationKind[] = ['conditional-order', 'trailing-stop', 'stop-loss'];
  if (takeProfitOffered(version)) kinds.push('take-profit');
  return kinds;
}

export function kindOfLabel(label: string | undefined): AutomationKind | undefined {
  return (Object.keys(AUTOMATION_TAB_LABELS) as AutomationKind[]).find((k) => AUTOMATION_TAB_LABELS[k] === label);
}

export type BadgeTone = 'warning' | 'info' | 'success' | 'neutral' | 'error';

/** The badge colour of each status, and whether the row offers Amend and Withdraw. */
export const STATUS_LOOKS: Record<string, { tone: BadgeTone; amendable: boolean }> = {
  ACTIVE: { tone: 'warning', amendable: true },
  OPEN: { tone: 'warning', amendable: true },
  TRIGGERED: { tone: 'info', amendable: true },
  EXECUTED: { tone: 'success', amendable: false },
  WITHDRAWN: { tone: 'neutral', amendable: false },
  CANCELLED: { tone: 'neutral', amendable: false },
  EXPIRED: { tone: 'error', amendable: false },
};

export function statusLook(status: unknown): { tone: BadgeTone; amendable: boolean } {
  const key = typeof status === 'string' ? status : '';
  return Object.hasOwn(STATUS_LOOKS, key) ? STATUS_LOOKS[key] : { tone: 'neutral', amendable: false };
}

/** Whole class names per tone, so the stylesheet build finds them. */
export const BADGE_CLASSES: Record<BadgeTone, string> = {
  warning: 'dai-badge-warning',
  info: 'dai-badge-info',
  success: 'dai-badge-success',
  neutral: 'dai-badge-neutral',
  error: 'dai-badge-error',
};

/** "TRIGGERED" reads "Triggered"; "-" when missing. */
export function statusText(status: unknown): string {
  if (typeof status !== 'string' || !status) return '-';
  return status.charAt(0).toUpperCase() + status.slice(1).toLowerCase();
}

/** "BEST_OFFER" reads "Best Offer"; "-" when missing. */
export function modeText(mode: unknown): string {
  if (typeof mode !== 'string' || !mode) return '-';
  return mode
    .split('_')
    .map((w) => (w ? w.charAt(0).toUpperCase() + w.slice(1).toLowerCase() : w))
    .join(' ');
}

/** One row of the dialog's list, with what its menu does. */
export interface RowItem {
  kind: AutomationKind;
  record: AutomationRecord;
  onAmend: (record: AutomationRecord) => void;
  onWithdraw: (record: AutomationRecord) => void;
}
