import { apiRequest, REQUEST_FAILED, type ApiResult } from '../../session/api/apiRequest';
import { formatDate } from '../../shell/format/date';
import { formatNumber, formatRupiah } from '../../shell/format/number';

/** The kinds in display order; `value` is the wire value of the `type` query and of the table's kind. */
export const CORPORATE_ACTION_TYPES = [
  { label: 'Dividend', value: 'Dividen', member: 'dividend' },
  { label: 'Stock Split', value: 'Stock Split', member: 'stockSplit' },
  { label: 'Reverse Split', value: 'Reverse Stock', member: 'reverseSplit' },
  { label: 'Right Issue', value: 'HMETD', member: 'rightIssue' },
  { label: 'Warrant', value: 'WARAN', member: 'warrant' },
  { label: 'Bonus', value: 'Saham Bonus', member: 'bonus' },
  { label: 'Tender Offer', value: 'Tender Offer Wajib', member: 'tenderOffer' },
  { label: 'Pubex', value: 'Public Expose', member: 'pubex' },
  { label: 'RUPS', value: 'rups', member: 'rups' },
] as const;

export type CorporateActionType = (typeof CORPORATE_ACTION_TYPES)[number]['value'];
export type CorporateActionMember = (typeof CORPORATE_ACTION_TYPES)[number]['member'];

export interface DividendInfo { amount: number; cumDate: string; exDate: string; recDate: string; paymentDate: string }
export interface MeetingInfo { eventDate: string; venue: string }
export interface BonusInfo { ratio: string; factor: number; cumDate: string; exDate: string; recDate: string; paymentDate: string }
export interface SplitInfo { ratio: string; factor: number; cumDate: string; exDate: string; recDate: string }
export interface RightIssueInfo {
  ratio: string; factor: number; price: number; cumDate: string; exDate: string; recDate: string; paymentDate: string;
  tradingStart: string; tradingEnd: string;
}
export interface TenderOfferInfo { price: number; shares: number; sharesP: number; offerStart: string; offerEnd: string; paymentDate: string }
export interface WarrantInfo { exercisePrice: number; tradingStart: string; tradingEnd: string; exerciseStart: string; exerciseEnd: string }

export interface CorporateAction {
  code: string;
  type: string;
  dividend?: DividendInfo;
  rups?: MeetingInfo;
  pubex?: MeetingInfo;
  bonus?: BonusInfo;
  stockSplit?: SplitInfo;
  reverseSplit?: SplitInfo;
  rightIssue?: RightIssueInfo;
  tenderOffer?: TenderOfferInfo;
  warrant?: WarrantInfo;
}

export interface AgendaItem { code: string; dividend: number; rightPrice: number; warrantPrice: number; agenda: string }
export interface AgendaGroup { type: string; items: AgendaItem[] }

const failed = <T>(): Promise<ApiResult<T>> => Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });

/** The back end's corporate-action area. */
export class CorporateActionService {
  static getCorpAction(signal: AbortSignal, query: { code?: string; type?: string }): Promise<ApiResult<CorporateAction[]>> {
    return apiRequest({ url: '/catalog/corporate_action', queries: { code: query.code, type: query.type }, abortSignal: signal });
  }

  static getAgenda(signal: AbortSignal, date: Date): Promise<ApiResult<AgendaGroup[]>> {
    const day = isoDay(date);
    return day ? apiRequest({ url: `/catalog/corporate_action/agenda/${day}`, abortSignal: signal }) : failed();
  }

  static getAgendaMap(signal: AbortSignal, date: Date): Promise<ApiResult<string[]>> {
    const day = isoDay(date);
    return day ? apiRequest({ url: `/catalog/corporate_action/agenda/${day}/map`, abortSignal: signal }) : failed();
  }
}

/** "yyyy-MM-dd" of a local day; empty for an invalid date. */
export function isoDay(date: Date): string {
  return Number.isNaN(date.getTime()) ? '' : formatDate(date, { format: 'yyyy-MM-dd' });
}

const record = (v: unknown): Record<string, unknown> | undefined =>
  v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : undefined;
const text = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

/** A list the server answered, or none when it answered anything else. */
export const listOf = <T>(data: unknown): T[] => (Array.isArray(data) ? (data.filter((x) => record(x)) as T[]) : []);

/**
 * A date text as "Dec 23, 2025"; "-" when missing or unreadable. A bare "yyyy-MM-dd" is that calendar day
 * wherever the machine is (Date would read it as midnight UTC, the day before west of Greenwich).
 */
export function formatActionDate(value: unknown): string {
  const t = text(value);
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(t);
  const date = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : t;
  return formatDate(date, { lang: 'en-US' });
}

export const formatPeriod = (start: unknown, end: unknown): string => `${formatActionDate(start)} - ${formatActionDate(end)}`;

const rupiah = (v: unknown, dec = 0) => (num(v) === undefined ? '-' : formatRupiah(num(v), dec));
const count = (v: unknown, dec = 0) => (num(v) === undefined ? '-' : formatNumber(num(v), dec));
const percent = (v: unknown) => (num(v) === undefined ? '-' : `${formatNumber(num(v), 2, 2)}%`);

export interface CardField {
  label: string;
  value: string;
  wide?: boolean;
}

export interface CardLayout {
  member: CorporateActionMember;
  fields: CardField[];
}

/** The member whose fields a card shows, in this order of preference. */
const CARD_ORDER: readonly CorporateActionMember[] = ['dividend', 'rups', 'bonus', 'pubex', 'reverseSplit', 'stockSplit', 'rightIssue', 'tenderOffer', 'warrant'];

/** The columns of an action's card; none when it holds no member. */
export function cardLayout(action: CorporateAction): CardLayout | undefined {
  const a = action as unknown as Record<string, unknown>;
  const member = CARD_ORDER.find((m) => record(a[m]));
  if (!member) return undefined;
  const m = record(a[member])!;
  const d = (k: string) => formatActionDate(m[k]);
  let fields: CardField[];
  switch (member) {
    case 'dividend':
      fields = [
        { label: 'Amount', value: rupiah(m.amount, 2) },
        { label: 'Cum Date', value: d('cumDate') },
        { label: 'Ex Date', value: d('exDate') },
        { label: 'Rec Date', value: d('recDate') },
        { label: 'Payment Date', value: d('paymentDate') },
      ];
      break;
    case 'rups':
    case 'pubex':
      fields = [
        { label: 'Event Date', value: d('eventDate') },
        { label: 'Venue', value: text(m.venue), wide: true },
      ];
      break;
    case 'bonus':
      fields = [
        { label: 'Ratio', value: text(m.ratio) },
        { label: 'Factor', value: text(m.factor) },
        { label: 'Cum Date', value: d('cumDate') },
        { label: 'Ex Date', value: d('exDate') },
        { label: 'Rec Date', value: d('recDate') },
        { label: 'Payment Date', value: d('paymentDate') },
      ];
      break;
    case 'reverseSplit':
    case 'stockSplit':
      fields = [
        { label: 'Ratio', value: text(m.ratio) },
        { label: 'Split Factor', value: text(m.factor) },
        { label: 'Cum Date', value: d('cumDate') },
        { label: 'Ex Date', value: d('exDate') },
        { label: 'Rec Date', value: d('recDate') },
      ];
      break;
    case 'rightIssue':
      fields = [
        { label: 'Ratio', value: text(m.ratio), wide: true },
        { label: 'Factor', value: text(m.factor) },
        { label: 'Price', value: rupiah(m.price) },
        { label: 'Ex Date', value: d('exDate') },
        { label: 'Rec Date', value: d('recDate') },
        { label: 'Payment Date', value: d('paymentDate') },
        { label: 'Trading Date', value: formatPeriod(m.tradingStart, m.tradingEnd), wide: true },
      ];
      break;
    case 'tenderOffer':
      fields = [
        { label: 'Price', value: rupiah(m.price) },
        { label: 'Shares', value: count(m.shares) },
        { label: 'Percentage', value: percent(m.sharesP) },
        { label: 'Offer Date', value: formatPeriod(m.offerStart, m.offerEnd), wide: true },
        { label: 'Payment Date', value: d('paymentDate') },
      ];
      break;
    case 'warrant':
      fields = [
        { label: 'Exercise Price', value: count(m.exercisePrice) },
        { label: 'Trading Date', value: formatPeriod(m.tradingStart, m.tradingEnd), wide: true },
        { label: 'Exercise Date', value: formatPeriod(m.exerciseStart, m.exerciseEnd), wide: true },
      ];
      break;
  }
  return { member, fields };
}

interface TypeTable {
  member: CorporateActionMember;
  columns: string[];
  row: (m: Record<string, unknown>) => string[];
  rowHeight: number;
}

const TYPE_TABLES: Record<CorporateActionType, TypeTable> = (() => {
  const d = formatActionDate;
  const split = (member: CorporateActionMember): TypeTable => ({
    member,
    columns: ['Code', 'Ratio', 'Factor', 'Cum Date', 'Ex Date', 'Rec Date'],
    row: (m) => [text(m.ratio), text(m.factor), d(m.cumDate), d(m.exDate), d(m.recDate)],
    rowHeight: 30,
  });
  const meeting = (member: CorporateActionMember, dateLabel: string): TypeTable => ({
    member,
    columns: ['Code', dateLabel, 'Venue'],
    row: (m) => [d(m.eventDate), text(m.venue) || '-'],
    rowHeight: 40,
  });
  return {
    Dividen: {
      member: 'dividend',
      columns: ['Code', 'Dividend', 'Cum Date', 'Ex Date', 'Rec Date', 'Payment Date'],
      row: (m) => [rupiah(m.amount, 2), d(m.cumDate), d(m.exDate), d(m.recDate), d(m.paymentDate)],
      rowHeight: 30,
    },
    HMETD: {
      member: 'rightIssue',
      columns: ['Code', 'Ratio', 'Factor', 'Price', 'Cum Date', 'Ex Date', 'Rec Date', 'Trading'],
      row: (m) => [text(m.ratio), text(m.factor), rupiah(m.price), d(m.cumDate), d(m.exDate), d(m.recDate), formatPeriod(m.tradingStart, m.tradingEnd)],
      rowHeight: 40,
    },
    'Public Expose': meeting('pubex', 'Date'),
    'Reverse Stock': split('reverseSplit'),
    'Stock Split': split('stockSplit'),
    'Saham Bonus': {
      member: 'bonus',
      columns: ['Code', 'Ratio', 'Factor', 'Cum Date', 'Ex Date', 'Rec Date', 'Pay Date'],
      row: (m) => [text(m.ratio), text(m.factor), d(m.cumDate), d(m.exDate), d(m.recDate), d(m.paymentDate)],
      rowHeight: 30,
    },
    'Tender Offer Wajib': {
      member: 'tenderOffer',
      columns: ['Code', 'Price', 'Shares', '%', 'Offer', 'Payment Date'],
      row: (m) => [rupiah(m.price), count(m.shares), percent(m.sharesP), formatPeriod(m.offerStart, m.offerEnd), d(m.paymentDate)],
      rowHeight: 30,
    },
    WARAN: {
      member: 'warrant',
      columns: ['Code', 'Price', 'Trading', 'Exercise'],
      row: (m) => [rupiah(m.exercisePrice), formatPeriod(m.tradingStart, m.tradingEnd), formatPeriod(m.exerciseStart, m.exerciseEnd)],
      rowHeight: 30,
    },
    rups: meeting('rups', 'Event Date'),
  };
})();

export const isActionType = (tab: unknown): tab is CorporateActionType => typeof tab === 'string' && Object.hasOwn(TYPE_TABLES, tab);

export function typeTableColumns(tab: CorporateActionType): string[] {
  return TYPE_TABLES[tab].columns;
}

export function typeTableRowHeight(tab: CorporateActionType): number {
  return TYPE_TABLES[tab].rowHeight;
}

/** One row of texts per action of that kind; an action without the kind's member is skipped. */
export function typeTableRows(tab: CorporateActionType, actions: unknown): string[][] {
  const table = TYPE_TABLES[tab];
  const rows: string[][] = [];
  for (const a of listOf<Record<string, unknown>>(actions)) {
    const m = record(a[table.member]);
    if (m) rows.push([text(a.code), ...table.row(m)]);
  }
  return rows;
}

export interface AgendaRowsGroup {
  type: string;
  rows: { code: string; texts: string[] }[];
}

/** Per group: the code, then the dividend, right and warrant prices that are above 0, then the agenda text. */
export function agendaRows(groups: unknown): AgendaRowsGroup[] {
  return listOf<Record<string, unknown>>(groups).map((g) => ({
    type: text(g.type),
    rows: listOf<Record<string, unknown>>(g.items).map((i) => {
      const texts: string[] = [];
      for (const v of [i.dividend, i.rightPrice, i.warrantPrice]) {
        const n = num(v);
        if (n !== undefined && n > 0) texts.push(formatRupiah(n));
      }
      texts.push(text(i.agenda));
      return { code: text(i.code), texts };
    }),
  }));
}

// ---- the dialog's calendar ----

export const WEEKDAY_HEADS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

export const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** The 42 days (6 weeks) shown for `anchor`'s month, from the Sunday on or before its first day. */
export function monthGrid(anchor: Date): Date[] {
  const first = new Date(anchor.getFullYear(), anchor.getMonth(), 1);
  const start = new Date(first.getFullYear(), first.getMonth(), 1 - first.getDay());
  return Array.from({ length: 42 }, (_, i) => new Date(start.getFullYear(), start.getMonth(), start.getDate() + i));
}

/** The anchor moved by whole months: the same day number, or the last day of a shorter month. */
export function shiftMonth(anchor: Date, months: number): Date {
  const target = new Date(anchor.getFullYear(), anchor.getMonth() + months, 1);
  const last = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(anchor.getDate(), last));
}

/** "December 2025". */
export const monthTitle = (anchor: Date) => `${anchor.toLocaleString('en-US', { month: 'long' })} ${anchor.getFullYear()}`;

export const AGENDA_MAP_DELAY_MS = 500;
