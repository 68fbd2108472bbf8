import { formatDate } from '../../shell/format/date';
import { readDecimal, readInt } from './frame';

/** One order update of an "order" frame. */
export interface OrderFrame {
  /** "R" for the whole rejection family ("R", "RW", "RA"); else the server's action ("A", "M", "W", ...). */
  action: string;
  /** The server's status text; "NULL" is read as "NEW". */
  status: string;
  id: number;
  jatsId: string;
  price: number;
  qty: number;
  /** Local date-and-time text of the frame's epoch milliseconds; empty when it does not read. */
  createdAt: string;
  message: string;
  expiry: string;
  orderType: string;
  done: number;
  code: string;
  type: string;
  board: string;
  gtc: boolean;
  reqId: string;
  /** The replaced order of an amendment; only when the payload has more than 16 fields. */
  ammendedId?: number;
  /** Rejection of a withdrawal request ("RW"). */
  fromWithdraw: boolean;
  /** Rejection of an amendment request ("RA"). */
  fromAmend: boolean;
}

/** One record of a "balance" frame (and of the balance REST answer). */
export interface Balance {
  totalCash: number;
  cash: number;
  maxLimit: number;
  open: number;
  rdnCash: number;
  potensial: number;
  multiplier: number;
  doneBuy: number;
  doneSell: number;
  useMaxLimit: number;
}

/** One entry of a "stock" frame: a position without its company. */
export interface PortfolioStockEntry {
  code: string;
  available: number;
  total: number;
  avgPrice: number;
  price: number;
}

export const ORDER_MIN_FIELDS = 11;
export const ORDER_FULL_FIELDS = 16;
export const BALANCE_FIELDS = 10;
const REJECTIONS = new Set(['R', 'RW', 'RA']);

const intOrZero = (text: string | undefined): number => readInt(text) ?? 0;

function dateTimeText(text: string | undefined): string {
  const ms = readInt(text);
  if (ms === null) return '';
  const out = formatDate(ms, { format: 'yyyy-MM-dd HH:mm:ss', placeholder: '' });
  return out;
}

/** An "order" payload; null when too short for its action. */
export function parseOrderFrame(payload: string): OrderFrame | null {
  const f = payload.split('|');
  if (f.length < ORDER_MIN_FIELDS) return null;
  const rawAction = f[0];
  const rejection = REJECTIONS.has(rawAction);
  if (!rejection && f.length < ORDER_FULL_FIELDS) return null;
  const frame: OrderFrame = {
    action: rejection ? 'R' : rawAction,
    status: f[1] === 'NULL' ? 'NEW' : f[1],
    id: intOrZero(f[2]),
    jatsId: f[3],
    price: intOrZero(f[4]),
    qty: intOrZero(f[5]),
    createdAt: dateTimeText(f[6]),
    message: f[7],
    expiry: f[8],
    orderType: f[9],
    done: intOrZero(f[10]),
    code: '',
    type: '',
    board: '',
    gtc: false,
    reqId: '',
    fromWithdraw: rawAction === 'RW',
    fromAmend: rawAction === 'RA',
  };
  // A rejection may stop after eleven fields; where it goes on, it names the order like any other frame, so
  // an order first met in one is not left without its stock and side.
  frame.code = f[11] ?? '';
  frame.type = f[12] ?? '';
  frame.board = f[13] ?? '';
  frame.gtc = f[14] === 'true';
  frame.reqId = f[15] ?? '';
  if (!rejection && f.length > ORDER_FULL_FIELDS) frame.ammendedId = intOrZero(f[16]);
  return frame;
}

/** A "balance" payload of ten numbers (the last an integer); null when short or unreadable. */
export function parseBalanceFrame(payload: string): Balance | null {
  const f = payload.split('|');
  if (f.length < BALANCE_FIELDS) return null;
  const n: number[] = [];
  for (let i = 0; i < BALANCE_FIELDS - 1; i++) {
    const v = readDecimal(f[i]);
    if (v === null) return null;
    n.push(v);
  }
  const useMaxLimit = readInt(f[BALANCE_FIELDS - 1]);
  if (useMaxLimit === null) return null;
  return {
    totalCash: n[0],
    cash: n[1],
    maxLimit: n[2],
    open: n[3],
    rdnCash: n[4],
    potensial: n[5],
    multiplier: n[6],
    doneBuy: n[7],
    doneSell: n[8],
    useMaxLimit,
  };
}

/** A "stock" payload: entries "code:available:total:avgPrice:price" joined by "|"; bad entries are skipped. */
export function parseStockFrame(payload: string): PortfolioStockEntry[] {
  const out: PortfolioStockEntry[] = [];
  if (payload === '') return out;
  for (const entry of payload.split('|')) {
    const p = entry.split(':');
    if (p.length < 5) continue;
    const available = readInt(p[1]);
    const total = readInt(p[2]);
    const avgPrice = readDecimal(p[3]);
    const price = readInt(p[4]);
    if (available === null || total === null || avgPrice === null || price === null) continue;
    out.push({ code: p[0], available, total, avgPrice, price });
  }
  return out;
}

/** The payload readers of the portfolio channel's frames. */
export const PortfolioFrame = { parseBalance: parseBalanceFrame, parseStock: parseStockFrame } as const;
