import { settings } from 'virtual:vantrel-build';

export interface ContactInfo {
  readonly WA_URL: string;
  readonly WA: string;
  readonly EMAIL: string;
  readonly WEB: string;
  readonly WEB_URL: string;
  readonly TELP: string;
  readonly PRIVACY_URL: string;
  readonly FAQ_URL: string;
  readonly PHONE: string;
  readonly ADDRESS: string;
  readonly REGISTRATION_URL: string;
  readonly IPO_URL: string;
}

const CONTACT_KEYS: ReadonlyArray<keyof ContactInfo> = [
  'WA_URL', 'WA', 'EMAIL', 'WEB', 'WEB_URL', 'TELP', 'PRIVACY_URL', 'FAQ_URL', 'PHONE', 'ADDRESS', 'REGISTRATION_URL', 'IPO_URL',
];

/** The broker's contact details and outside links, all build settings. */
export const CONTACT_INFO: ContactInfo = Object.freeze(
  Object.fromEntries(CONTACT_KEYS.map((key) => [key, settings.contact[key] ?? ''])) as unknown as ContactInfo,
);
