import { formatNumber, formatRupiah } from '../shell/format/number';
import { lotsFor, moneyExceeds, orderInputProblem } from '../trading/limit/rules';
import {
  AUTOMATION_TAB_LABELS,
  type AutomationKind,
  type ConditionalOrder,
  type StopLossOrder,
  type TrailingStopOrder,
} from './types';

/** Shares per lot. */
export const LOT = 100;

export interface Fees {
  buyFee: number;
  sellFee: number;
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Whole lots that may be sold: the position's available shares / 100, rounded down; 0 without one. */
export function availableLots(position: { available?: number } | undefined | null): number {
  return Math.max(0, Math.floor(num(position?.available) / LOT));
}

// ---- expiry ----

function ymd(d: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

function addDays(d: Date, days: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days);
}

/** The picker's range (tomorrow to a month ahead) and the default (a month ahead), from today. */
export function expiryBounds(today: Date): { min: string; max: string; initial: string } {
  return { min: ymd(addDays(today, 1)), max: ymd(addDays(today, 30)), initial: ymd(addDays(today, 30)) };
}

/** A record's expiry as yyyy-MM-dd (a longer date-time text is cut to its date). */
export function expiryOf(text: unknown, fallback: string): string {
  if (typeof text !== 'string') return fallback;
  const m = /^(\d{4}-\d{2}-\d{2})/.exec(text);
  return m ? m[1] : fallback;
}

// ---- labels and wire values ----

export const MODE_LABELS = {
  'stop-loss': ['Last Price', 'Best Bid', 'Custom'],
  'take-profit': ['Last Price', 'Best Bid', 'Custom'],
  'trailing-stop': ['Last Price', 'Best Bid'],
  'conditional-order': ['Last Price', 'Best Bid', 'Best Offer', 'Custom'],
} as const satisfies Record<AutomationKind, readonly string[]>;

export type ModeLabel = 'Last Price' | 'Best Bid' | 'Best Offer' | 'Custom';

export const CONDITIONS = [
  { label: 'Equal (=)', wire: 'EQUAL' },
  { label: 'Less Than (<)', wire: 'LESS_THAN' },
  { label: 'Less Than Equal (<=)', wire: 'LESS_THAN_EQUAL' },
  { label: 'Greater Than (>)', wire: 'GREATER_THAN' },
  { label: 'Greater Than Equal (>=)', wire: 'GREATER_THAN_EQUAL' },
  { label: 'Range', wire: 'RANGE' },
] as const;

export type ConditionLabel = (typeof CONDITIONS)[number]['label'];
export const RANGE: ConditionLabel = 'Range';

/** A record's execute price mode as the form's label. */
export function modeLabelOf(wire: unknown, kind: AutomationKind): ModeLabel {
  if (kind === 'trailing-stop') return wire === 'LAST_PRICE' ? 'Last Price' : 'Best Bid';
  if (wire === 'LAST_PRICE') return 'Last Price';
  if (wire === 'BEST_BID') return 'Best Bid';
  if (wire === 'BEST_OFFER' && kind === 'conditional-order') return 'Best Offer';
  return 'Custom';
}

export function conditionLabelOf(wire: unknown): ConditionLabel {
  if (wire === undefined || wire === null || wire === '') return 'Equal (=)';
  return CONDITIONS.find((c) => c.wire === wire)?.label ?? 'Range';
}

/** "Best Bid" -> "BEST_BID": the first blank becomes "_", all in upper case. */
export function modeWire(label: string): string {
  return label.replace(' ', '_').toUpperCase();
}

export function conditionWire(label: string): string {
  return CONDITIONS.find((c) => c.label === label)?.wire ?? '';
}

// ---- shared lot rules ----

/** The rounded-down share of the available lots; nothing while there are none. */
export function percentOf(available: number, percent: number): number | undefined {
  if (available <= 0) return undefined;
  return Math.floor((available * percent) / 100);
}

export const PERCENTS = [25, 50, 75] as const;

/** The insufficiency box: available minus lot, when the lot exceeds what is available. */
export function lotShortfall(lots: number, available: number): number | undefined {
  return lots > available ? available - lots : undefined;
}

// ---- stop loss and take profit ----

export interface StopLossState {
  trigger: number;
  lots: number;
  mode: ModeLabel;
  custom: number;
  expiry: string;
}

export function stopLossDefaults(current: number | undefined, expiry: string): StopLossState {
  return { trigger: num(current), lots: 0, mode: 'Last Price', custom: 0, expiry };
}

export function stopLossFromRecord(r: StopLossOrder, kind: AutomationKind, expiry: string): StopLossState {
  return {
    trigger: num(r.triggerPrice),
    lots: num(r.executeQty),
    mode: modeLabelOf(r.executePriceMode, kind),
    custom: num(r.customExecutePrice),
    expiry: expiryOf(r.expireDate, expiry),
  };
}

export const executePrice = (s: StopLossState): number => (s.mode === 'Custom' ? s.custom : s.trigger);

export const stopLossCost = (s: StopLossState, fees: Fees): number => s.lots * executePrice(s) * LOT * (1 - fees.sellFee);

/** The estimated result against the position's cost, and its text ("-Rp 103,750(-10.36%)"). */
export function stopLossEstimate(kind: AutomationKind, s: StopLossState, avgPrice: number, fees: Fees) {
  const exec = executePrice(s);
  const guard = kind === 'take-profit' ? exec : s.trigger;
  let result = 0;
  let percent = 0;
  if (avgPrice && s.lots && guard) {
    const basis = avgPrice * s.lots * LOT * (1 + fees.buyFee);
    result = s.lots * exec * LOT * (1 - fees.sellFee) - basis;
    percent = basis === 0 ? 0 : (result / basis) * 100;
  }
  // A space apart, so the figure and its percentage do not read as one.
  return { result, percent, text: `${formatRupiah(result)} (${percent.toFixed(2)}%)` };
}

export const estimateLabel = (kind: AutomationKind): string =>
  kind === 'take-profit' ? 'Est. Profit (Net Fee)' : 'Est. Loss (Net Fee)';

/** What is wrong with the expiry, or nothing: an emptied picker leaves no date. */
export function expiryError(expiry: string): string | undefined {
  return /^\d{4}-\d{2}-\d{2}$/.test(expiry) ? undefined : EXPIRY_REQUIRED;
}

export const EXPIRY_REQUIRED = 'Choose an expire date.';

const expiryValid = (expiry: string) => expiryError(expiry) === undefined;

export function stopLossValid(s: StopLossState, available: number): boolean {
  return (
    s.lots > 0 &&
    s.trigger > 0 &&
    available > 0 &&
    s.lots <= available &&
    (s.mode !== 'Custom' || s.custom > 0) &&
    expiryValid(s.expiry)
  );
}

export function stopLossDiffers(s: StopLossState, r: StopLossState): boolean {
  return (
    s.trigger !== r.trigger ||
    s.lots !== r.lots ||
    s.mode !== r.mode ||
    (s.mode === 'Custom' && s.custom !== r.custom) ||
    s.expiry !== r.expiry
  );
}

// ---- trailing stop ----

export interface TrailingState {
  trigger: number;
  lots: number;
  percent: number;
  calc: number;
  mode: ModeLabel;
  expiry: string;
}

export function trailingDefaults(current: number | undefined, expiry: string): TrailingState {
  return { trigger: num(current), lots: 0, percent: 0, calc: 0, mode: 'Last Price', expiry };
}

export function trailingFromRecord(r: TrailingStopOrder, expiry: string): TrailingState {
  return {
    trigger: num(r.triggerPrice),
    lots: num(r.executeVolume),
    percent: num(r.stopPercentage),
    calc: num(r.calculatedStopPrice),
    mode: modeLabelOf(r.executePriceMode, 'trailing-stop'),
    expiry: expiryOf(r.expireDate, expiry),
  };
}

/**
 * The stop price, recomputed when the company has a price and both inputs are set; otherwise the last
 * value stands. It is kept to 2 decimals: shown and sent, a float's tail digits (84.46000000000001) are noise.
 */
export function calculatedStop(trigger: number, percent: number, hasPrice: boolean, last: number): number {
  if (!hasPrice || !trigger || !percent) return last;
  return Math.round((trigger - (trigger * percent) / 100) * 100) / 100;
}

export const trailingCost = (s: TrailingState, fees: Fees): number => s.lots * s.trigger * LOT * (1 - fees.sellFee);

export function trailingValid(s: TrailingState, available: number): boolean {
  return s.lots > 0 && s.trigger > 0 && available > 0 && s.lots <= available && s.percent > 0 && expiryValid(s.expiry);
}

export function trailingDiffers(s: TrailingState, r: TrailingState): boolean {
  return s.trigger !== r.trigger || s.lots !== r.lots || s.percent !== r.percent || s.mode !== r.mode || s.expiry !== r.expiry;
}

// ---- conditional order ----

export interface ConditionalState {
  side: 'BUY' | 'SELL';
  condition: ConditionLabel;
  start: number;
  end: number;
  lots: number;
  mode: ModeLabel;
  custom: number;
  expiry: string;
}

export function conditionalDefaults(current: number | undefined, expiry: string): ConditionalState {
  return { side: 'BUY', condition: 'Equal (=)', start: num(current), end: 0, lots: 0, mode: 'Last Price', custom: 0, expiry };
}

export function conditionalFromRecord(r: ConditionalOrder, expiry: string): ConditionalState {
  return {
    side: r.transactionType === 'SELL' ? 'SELL' : 'BUY',
    condition: conditionLabelOf(r.triggerCondition),
    start: num(r.triggerPriceStart),
    end: num(r.triggerPriceEnd),
    lots: num(r.executeVolume),
    mode: modeLabelOf(r.executePriceMode, 'conditional-order'),
    custom: num(r.customExecutePrice),
    expiry: expiryOf(r.expireDate, expiry),
  };
}

export function conditionalPrice(s: ConditionalState): number {
  if (s.mode === 'Custom') return s.custom;
  if (s.condition === RANGE && s.side === 'BUY') return s.end || s.start;
  return s.start;
}

export function conditionalCost(s: ConditionalState, fees: Fees): number {
  const value = s.lots * conditionalPrice(s) * LOT;
  return s.side === 'BUY' ? value * (1 + fees.buyFee) : value * (1 - fees.sellFee);
}

/** Lots a BUY slider value (Rupiah) buys at the start price; 0 without one. */
export function buyLotsForValue(value: number, start: number, buyFee: number): number {
  return start > 0 ? lotsFor(value, start, buyFee) : 0;
}

/** A share of the lots the limit buys at the start price; nothing when that is 0 or there is no price. */
export function buyPercentLots(limit: number, start: number, buyFee: number, percent: number): number | undefined {
  if (start <= 0) return undefined;
  const max = lotsFor(limit, start, buyFee);
  if (max <= 0) return undefined;
  return Math.floor((max * percent) / 100);
}

/** The conditional order's prices the exchange would not take as typed, each with its text. */
export function conditionalPriceProblems(s: ConditionalState): { start?: string; end?: string; custom?: string } {
  return {
    start: orderInputProblem({ price: s.start }),
    end: s.condition === RANGE ? orderInputProblem({ price: s.end }) : undefined,
    custom: s.mode === 'Custom' ? orderInputProblem({ price: s.custom }) : undefined,
  };
}

export function conditionalValid(s: ConditionalState, available: number, limit: number, fees: Fees): boolean {
  if (!(s.lots > 0 && s.start > 0)) return false;
  const prices = conditionalPriceProblems(s);
  if (prices.start || prices.end || prices.custom) return false;
  // A custom price of 0 or less is no price (the estimate would read Rp 0), as for the stop loss.
  if (s.mode === 'Custom' && !(s.custom > 0)) return false;
  if (!expiryValid(s.expiry)) return false;
  if (s.side === 'SELL' && !(available > 0 && s.lots <= available)) return false;
  if (s.side === 'BUY' && !(limit > 0 && !moneyExceeds(conditionalCost(s, fees), limit))) return false;
  if (s.condition === RANGE && !(s.end > 0 && s.end > s.start)) return false;
  return true;
}

export function conditionalDiffers(s: ConditionalState, r: ConditionalState): boolean {
  return (
    s.side !== r.side ||
    s.lots !== r.lots ||
    s.condition !== r.condition ||
    s.start !== r.start ||
    (s.condition === RANGE && s.end !== r.end) ||
    s.mode !== r.mode ||
    (s.mode === 'Custom' && s.custom !== r.custom) ||
    s.expiry !== r.expiry
  );
}

// ---- the confirmation ----

export type ConfirmType = 'submit' | 'amend';

export interface ConfirmInput {
  orderType: AutomationKind;
  typeConfirm: ConfirmType;
  idOrder?: string;
  code: string;
  qty: number;
  mode: string;
  expiry: string;
  price?: number;
  customPrice?: number;
  stopPercent?: number;
  calPercent?: number;
  trxType?: string;
  triggerCondition?: string;
  priceStart?: number;
  priceEnd?: number;
}

/** The request body of the kind, from the form's labels. */
export function confirmBody(p: ConfirmInput): StopLossOrder | TrailingStopOrder | ConditionalOrder {
  const id = p.typeConfirm === 'amend' ? (p.idOrder ?? '') : '';
  const executePriceMode = modeWire(p.mode);
  switch (p.orderType) {
    case 'trailing-stop':
      return {
        id,
        code: p.code,
        triggerPrice: p.price ?? 0,
        executeVolume: p.qty,
        stopPercentage: p.stopPercent ?? 0,
        calculatedStopPrice: p.calPercent ?? 0,
        executePriceMode,
        expireDate: p.expiry,
      };
    case 'conditional-order':
      return {
        id,
        code: p.code,
        transactionType: p.trxType ?? 'SELL',
        triggerCondition: conditionWire(p.triggerCondition ?? ''),
        triggerPriceStart: p.priceStart ?? 0,
        triggerPriceEnd: p.priceEnd ?? 0,
        executeVolume: p.qty,
        executePriceMode,
        customExecutePrice: p.customPrice ?? 0,
        expireDate: p.expiry,
      };
    default:
      return {
        id,
        code: p.code,
        triggerPrice: p.price ?? 0,
        executeQty: p.qty,
        executePriceMode,
        customExecutePrice: p.customPrice ?? 0,
        expireDate: p.expiry,
      };
  }
}

export const confirmTitle = (kind: AutomationKind): string => AUTOMATION_TAB_LABELS[kind];

export const triggerRowLabel = (kind: AutomationKind): string =>
  kind === 'trailing-stop' ? 'Trigger Price Start' : 'Trigger Price';

export const CONFIRM_TYPES = {
  submit: { button: 'Submit Order', colour: 'dai-btn-primary', verb: 'created' },
  amend: { button: 'Amend Order', colour: 'dai-btn-warning', verb: 'amended' },
} as const;

export const successText = (kind: AutomationKind, type: ConfirmType): string =>
  `${confirmTitle(kind)} ${CONFIRM_TYPES[type].verb} successfully.`;

export const estimateRowLabel = (kind: AutomationKind, trxType: string | undefined): string =>
  kind === 'conditional-order' && trxType === 'BUY' ? 'Estimate Buy' : 'Estimate Sell';

/** "▲ 25 (+2.04%)" or "▼ 25 (-2.04%)": rising when the change is 0 or more. */
export function changeLine(change: number | undefined, changePercent: number): { text: string; up: boolean } {
  const up = (change ?? 0) >= 0;
  const pct = changePercent.toFixed(2);
  return { text: `${up ? '▲' : '▼'} ${formatNumber(Math.abs(change ?? 0))} (${up ? '+' : ''}${pct}%)`, up };
}

/** "Best_Bid" style labels show their first "_" as a blank. */
export const modeShown = (mode: string): string => mode.replace('_', ' ');

export const DISCLAIMER = {
  title: 'Disclaimer',
  first: 'Nasabah setuju dengan ketentuan Automated Order.',
  third: 'Setelah Automated Order ter-trigger, sistem akan eksekusi SELL ORDER (lihat EXECUTE DATE).',
  fourth: 'Status SELL ORDER dapat dilihat di ORDER STATUS.',
  fifth: 'Nasabah wajib memastikan kecukupan Efek agar Automated Order ini tetap aktif.',
} as const;

// ---- the withdrawal ----

export function withdrawMessage(typeAutomation: string | undefined, idOrder: string | undefined, code?: string): string {
  const type = typeAutomation || 'order';
  if (idOrder === undefined || idOrder === null) return `Are you sure want to withdraw all active ${type}?`;
  return `Are you sure want to withdraw this ${type}${code ? ` (${code})` : ''}?`;
}

// ---- the list rows ----

export function rowLots(r: Partial<StopLossOrder & TrailingStopOrder>): string {
  return formatNumber((r.executeQty ?? r.executeVolume) as number | undefined);
}

export function rowPrice(kind: AutomationKind, r: Partial<StopLossOrder & ConditionalOrder>): string {
  if (kind !== 'conditional-order') return formatNumber(r.triggerPrice);
  if (r.triggerCondition === 'RANGE') return `${formatNumber(r.triggerPriceStart)}–${formatNumber(r.triggerPriceEnd)}`;
  return formatNumber(r.triggerPriceStart);
}

export const emptyTexts = (tab: string) => {
  const word = tab === 'History' ? 'History' : 'Active';
  return { title: `Your ${word} Order is Empty`, body: `You don't have any ${word} Order` };
};
