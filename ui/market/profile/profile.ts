import type { ApiResult } from '../../session/api/apiRequest';
import { catalogService } from '../../stream/live/services';

export interface Shareholder {
  name: string;
  /** A controlling shareholder. */
  psp: boolean;
  /** Shares held. */
  amount: number;
  /** Percentage of the shares. */
  amountP: number;
}

export interface CompanyProfile {
  about: string;
  tags: string[];
  website: string;
  address: string;
  phone: string;
  fax: string;
  code: string;
  sector: string;
  businessSector: string;
  shareholders: Shareholder[];
  commPresident: string;
  commPresidentInde: string;
  commVicePresident: string;
  commVicePresidentInde: string;
  commCommissioners: string[];
  commCommissionersInde: string[];
  dirPresident: string;
  dirVicePresident: string;
  dirDirectors: string[];
}

export function getCompanyProfile(signal: AbortSignal, code: string): Promise<ApiResult<CompanyProfile>> {
  return catalogService.getCompanyProfile<CompanyProfile>(signal, code);
}

/** What the website field shows: a link only to an http(s) address, otherwise the text as it stands. */
export type WebsiteView = { kind: 'none' } | { kind: 'link'; href: string; text: string } | { kind: 'text'; text: string };

const HOST_NAME = /^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+(\/\S*)?$/;

function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/**
 * The company's website as a link: an http or https address as given; a bare host name (with an optional
 * path) on https; anything else (another scheme, script, spaces) is no link at all.
 */
export function websiteView(website: unknown): WebsiteView {
  const text = typeof website === 'string' ? website.trim() : '';
  if (!text) return { kind: 'none' };
  if (/^https?:\/\//i.test(text)) return isWebAddress(text) ? { kind: 'link', href: text, text } : { kind: 'text', text };
  if (HOST_NAME.test(text) && isWebAddress(`https://${text}`)) return { kind: 'link', href: `https://${text}`, text };
  return { kind: 'text', text };
}

/** A name list from the record; anything that is not a list of texts reads as empty. */
export function names(list: unknown): string[] {
  return Array.isArray(list) ? list.filter((n): n is string => typeof n === 'string' && n.trim() !== '') : [];
}

export function single(value: unknown): string {
  return typeof value === 'string' && value.trim() !== '' ? value : '-';
}

export function shareholders(list: unknown): Shareholder[] {
  if (!Array.isArray(list)) return [];
  return list
    .filter((h): h is Record<string, unknown> => !!h && typeof h === 'object')
    .map((h) => ({
      name: typeof h.name === 'string' ? h.name : '',
      psp: h.psp === true,
      amount: typeof h.amount === 'number' ? h.amount : NaN,
      amountP: typeof h.amountP === 'number' ? h.amountP : NaN,
    }));
}
