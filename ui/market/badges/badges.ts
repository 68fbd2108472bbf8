import type { Company } from '../../stream/live/types';

export type BadgeLook = 'warning' | 'secondary' | 'corporate' | 'uma' | 'error' | 'success' | 'primary';
/** What a click on a badge does; the other badges have no click of their own. */
export type BadgeAction = 'notations' | 'ca' | 'uma';

export interface Badge {
  key: string;
  label: string;
  title?: string;
  look: BadgeLook;
  action?: BadgeAction;
}

/** Flags and texts as the badges read them; a record with odd fields gives no badge rather than a wrong one. */
type CompanyLike = Partial<Pick<Company, 'notations' | 'notationCodes' | 'corpAction' | 'uma' | 'suspend' | 'syariah' | 'accel' | 'dbx' | 'sector' | 'subSector'>>;

const flag = (v: unknown) => v === true;
const text = (v: unknown) => (typeof v === 'string' ? v : '');

export function hasNotations(company: CompanyLike | null | undefined): boolean {
  return Array.isArray(company?.notations) && company.notations.length > 0;
}

/** The badge row of the company header. */
export function companyBadges(company: CompanyLike | null | undefined): Badge[] {
  if (!company) return [];
  const out: Badge[] = [];
  if (hasNotations(company)) out.push({ key: 'notation', label: text(company.notationCodes) || '!', look: 'warning', action: 'notations' });
  if (flag(company.corpAction)) out.push({ key: 'ca', label: 'CA', title: 'Company has corporate action', look: 'corporate' });
  if (flag(company.uma)) out.push({ key: 'uma', label: 'UMA', title: 'Unusual Market Activity', look: 'uma' });
  if (flag(company.suspend)) out.push({ key: 'suspend', label: 'Suspended', look: 'error' });
  if (flag(company.syariah)) out.push({ key: 'syariah', label: 'Syariah', look: 'success' });
  if (flag(company.accel)) out.push({ key: 'accel', label: 'Acceleration', look: 'primary' });
  if (flag(company.dbx)) out.push({ key: 'dbx', label: 'DBX', title: 'Development Board', look: 'primary' });
  const sector = text(company.sector) || text(company.subSector);
  if (sector) out.push({ key: 'sector', label: sector, look: 'primary' });
  return out;
}

export interface StockBadgeOptions {
  shortUma?: boolean;
  expandNotation?: boolean;
  excludes?: { syariah?: boolean; ca?: boolean };
  dayTrade?: boolean;
}

/** The compact badges of a stock row. */
export function stockBadges(company: CompanyLike | null | undefined, options: StockBadgeOptions = {}): Badge[] {
  const c = company ?? {};
  const { shortUma = false, expandNotation = false, excludes = {}, dayTrade = false } = options;
  const ca = flag(c.corpAction) && !excludes.ca;
  const syariah = flag(c.syariah) && !excludes.syariah;
  const notes = hasNotations(c);
  if (!(flag(c.uma) || notes || ca || syariah || flag(c.suspend) || dayTrade)) return [];
  const out: Badge[] = [];
  if (notes) {
    const codes = text(c.notationCodes);
    out.push({ key: 'notation', label: codes.length === 1 || (expandNotation && codes) ? codes : '!', look: 'warning', action: 'notations' });
  }
  if (dayTrade) out.push({ key: 'day', label: 'Day', title: 'Day Trade', look: 'secondary' });
  if (ca) out.push({ key: 'ca', label: 'CA', title: 'Company has corporate action', look: 'corporate', action: 'ca' });
  if (flag(c.uma)) out.push({ key: 'uma', label: shortUma ? 'U' : 'UMA', title: 'Unusual Market Activity', look: 'uma', action: 'uma' });
  if (syariah) out.push({ key: 'syariah', label: 'S', title: 'Syariah Stock', look: 'success' });
  if (flag(c.suspend)) out.push({ key: 'suspend', label: 'Susp', title: 'Suspended', look: 'error' });
  return out;
}

/** Border, text and background of a badge's look (literal class names, so the stylesheet has them). */
export const BADGE_LOOK: Record<BadgeLook, string> = {
  warning: 'border-warning text-warning bg-warning/5',
  secondary: 'border-secondary text-secondary',
  corporate: 'border-corporate-action text-corporate-action',
  uma: 'border-unusual-activity text-unusual-activity',
  error: 'border-error text-error',
  success: 'border-success text-success',
  primary: 'border-primary text-primary',
};
