import { writable, type Readable } from 'svelte/store';
import { takeChoice, type ChoiceRule } from '../../shell/widget';
import type { Company } from '../../stream/live/types';
import type { WidgetHandlers } from '../canvasHandlers';
import { createLinkChannel, linkRegistry, readChannel, type LinkMessage, type LinkRegistry } from '../linkChannel';

type LinkCompany = Extract<LinkMessage, { company: unknown }>['company'];
import type { WidgetData } from '../types';

export interface ElementLinkOptions {
  /** The widget's saved settings as they are now. */
  data: () => WidgetData | undefined;
  onDataChange: WidgetHandlers['onDataChange'];
  /** Takes a price clicked in a linked order book; without it prices are not taken. */
  onPrice?: (price: number) => void;
  /** Takes a company from the channel itself; without it the company goes to the stock header. */
  onCompany?: (company: Company) => void;
  registry?: LinkRegistry;
}

/** What the element hands its stock header: the code and, for a received company, the record to show. */
export interface HeaderInput {
  share: string | undefined;
  company?: Company;
}

export interface ElementLink {
  readonly channel: Readable<string>;
  /** The company the element shows, as its header last reported it. */
  readonly company: Readable<Company | undefined>;
  readonly header: Readable<HeaderInput>;
  setChannel(channel: string | undefined): void;
  /** The stock header's report of a company it has taken on. */
  headerReport(code: string, company: Company): void;
  /** Sends on the element's channel (nothing without one). */
  send(message: LinkMessage): boolean | undefined;
  /** Saves changed keys over the current settings. */
  save(patch: WidgetData): void;
  dispose(): void;
}

/**
 * An element's place on its link channel and its stock: the saved channel is subscribed (and saved when it
 * reads differently); a company its header takes on is saved and passed on only when it is not the saved
 * one, so loading a saved stock sends nothing; a received company goes to the header.
 */
export function createElementLink(options: ElementLinkOptions): ElementLink {
  const registry = options.registry ?? linkRegistry;
  const channel = writable('');
  const company = writable<Company | undefined>(undefined);
  const header = writable<HeaderInput>({ share: stringOr(options.data()?.share) });
  let current: Company | undefined;

  const save = (patch: WidgetData) => options.onDataChange((old) => ({ ...old, ...patch }));

  const receive = (message: LinkMessage): boolean => {
    if ('company' in message) {
      const next = message.company as unknown as Company | undefined;
      if (!next || typeof next.code !== 'string' || !next.code || next.code === current?.code) return false;
      if (options.onCompany) options.onCompany({ ...next });
      // A bare record (code, name, logo) is loaded by the header; a full one is shown as it is.
      else header.set({ share: next.code, company: isFullRecord(next) ? { ...next } : undefined });
      return true;
    }
    if ('price' in message && options.onPrice && Number.isFinite(message.price)) {
      options.onPrice(message.price);
      return true;
    }
    return false;
  };

  const handle = createLinkChannel(undefined, undefined, registry);
  const channelRule: ChoiceRule<string> = {
    saved: () => options.data()?.channel,
    read: readChannel,
    follow: (value) => handle.sub(value, receive),
    save: (value) => save({ channel: value }),
  };

  const link: ElementLink = {
    channel: { subscribe: channel.subscribe },
    company: { subscribe: company.subscribe },
    header: { subscribe: header.subscribe },
    setChannel(next) {
      channel.set(takeChoice(channelRule, next));
    },
    headerReport(code, record) {
      if (!code || code === current?.code) return;
      current = record;
      company.set(record);
      // The header shows what it reported; a later received company replaces both.
      header.set({ share: code });
      if (code === options.data()?.share) return;
      save({ share: code });
      handle.send({ company: record as unknown as LinkCompany });
    },
    send: (message) => handle.send(message),
    save,
    dispose: () => handle.dispose(),
  };
  link.setChannel(stringOr(options.data()?.channel) ?? '');
  return link;
}

function stringOr(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function isFullRecord(company: Company): boolean {
  return !!company.price && typeof company.price === 'object';
}
