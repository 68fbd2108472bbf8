import type { LivePrice } from '../parse/price';

export type { LivePrice } from '../parse/price';
export { MarketStatus, type MarketStatusInfo } from '../parse/status';

/** A company's price record as the back end sends it. Index prices come multiplied by 10,000. */
export interface CompanyPrice {
  code: string;
  current: number;
  prev: number;
  open: number;
  high: number;
  low: number;
  change: number;
  changeP: number;
  /** Upper auto-rejection limit of the day. */
  ara: number;
  /** Lower auto-rejection limit of the day. */
  arb: number;
}

export interface Company {
  code: string;
  name: string;
  logo: string;
  price: CompanyPrice;
  notations: string[];
  notationCodes: string;
  corpAction: boolean;
  uma: boolean;
  suspend: boolean;
  syariah: boolean;
  accel: boolean;
  dbx: boolean;
  sector: string;
  subSector: string;
  fca: boolean;
  /** Only in the special-board lists. */
  specialBoardToday?: unknown;
}

export interface ServerTime {
  millis: number;
}

export interface Mover {
  detail: Company;
  val: number;
  vol: number;
  freq: number;
  curr: number;
  change: number;
  changeP: number;
}

/** The live part of a REST price record; nothing for an absent one. */
export function toLivePrice(price: CompanyPrice | null | undefined): LivePrice | undefined {
  if (!price || typeof price !== 'object') return undefined;
  return {
    code: price.code,
    current: price.current,
    change: price.change,
    changeP: price.changeP,
    high: price.high,
    low: price.low,
    open: price.open,
  };
}

/** Resolves after the given time. */
export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
