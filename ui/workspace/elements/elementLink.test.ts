import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Company } from '../../stream/live/types';
import { createLinkChannel, LinkRegistry, type LinkMessage } from '../linkChannel';
import type { WidgetData } from '../types';
import { createElementLink } from './elementLink';
import { flushPendingWork } from '../../shell/lifecycle';
import { chipCount, createRunningTradeFilter, readCompanies, toggleCompany } from './runningTradeFilter';

const company = (code: string): Company => ({ code, name: `${code} Tbk`, logo: `/logo/${code}.png`, price: { prev: 1000 } }) as unknown as Company;

/** One element over a saved record, with a header that takes on what it is handed, as the stock header does. */
function element(registry: LinkRegistry, saved: WidgetData, onPrice?: (price: number) => void) {
  const widget = { data: structuredClone(saved) as WidgetData };
  const saves: WidgetData[] = [];
  const link = createElementLink({
    registry,
    data: () => widget.data,
    onDataChange: (next) => {
      widget.data = typeof next === 'function' ? next(widget.data) : next;
      saves.push(widget.data);
    },
    onPrice,
  });
  const header = {
    load: (code: string) => link.headerReport(code, company(code)),
    pick: (code: string) => link.headerReport(code, company(code)),
  };
  // A company handed to the header is reported back at once.
  link.header.subscribe((input) => {
    if (input.company) link.headerReport(input.company.code, input.company);
    else if (input.share && input.share !== get(link.company)?.code) header.load(input.share);
  });
  return { widget, saves, link, header };
}

describe('the element pattern', () => {
  let registry: LinkRegistry;
  let heard: LinkMessage[];
  beforeEach(() => {
    registry = new LinkRegistry();
    heard = [];
    createLinkChannel('3', (m) => void heard.push(m), registry);
  });

  it('loading the saved stock sends and saves nothing', () => {
    const { saves, link } = element(registry, { channel: '3', share: 'ANTM' });
    expect(get(link.company)?.code).toBe('ANTM');
    expect(saves).toEqual([]);
    expect(heard).toEqual([]);
  });

  it('a picked stock is saved and sent once; picking it again does nothing', () => {
    const { saves, header, widget } = element(registry, { channel: '3', share: 'ANTM', board: 'TN' });
    header.pick('BBCA');
    header.pick('BBCA');
    expect(saves).toEqual([{ channel: '3', share: 'BBCA', board: 'TN' }]);
    expect(heard.map((m) => ('company' in m ? m.company.code : m))).toEqual(['BBCA']);
    expect(widget.data.share).toBe('BBCA');
  });

  it('a received company is shown and saved, passed on to the others, and not echoed to its sender', () => {
    const a = element(registry, { channel: '3', share: 'ANTM' });
    const b = element(registry, { channel: '3', share: 'ANTM' });
    const c = element(registry, { channel: '4', share: 'ANTM' });
    const senderHeard = vi.fn((_: LinkMessage) => undefined);
    const sender = createLinkChannel('3', senderHeard, registry);
    sender.send({ company: company('BBCA') as never });
    for (const e of [a, b]) {
      expect(get(e.link.company)?.code).toBe('BBCA');
      expect(e.saves).toEqual([{ channel: '3', share: 'BBCA' }]);
    }
    expect(get(c.link.company)?.code).toBe('ANTM');
    expect(c.saves).toEqual([]);
    // A and B pass it on; each one that already shows it takes nothing, so nothing loops.
    expect(senderHeard.mock.calls.every(([m]) => 'company' in m && m.company.code === 'BBCA')).toBe(true);
    expect(a.saves.length + b.saves.length).toBe(2);
  });

  it('a bare company record is handed to the header by its code, to be loaded', () => {
    const a = element(registry, { channel: '3', share: 'ANTM' });
    createLinkChannel('3', () => undefined, registry).send({ company: { code: 'TLKM', name: 'Telkom', logo: '' } });
    expect(get(a.link.header)).toEqual({ share: 'TLKM' });
    expect(get(a.link.company)?.code).toBe('TLKM');
  });

  it('prices reach only an element that takes them', () => {
    const prices: number[] = [];
    const form = element(registry, { channel: '3', share: 'ANTM' }, (p) => prices.push(p));
    const book = element(registry, { channel: '3', share: 'ANTM' });
    expect(book.link.send({ price: 1234 })).toBe(true);
    expect(form.link.send({ price: 99 })).toBe(false);
    expect(prices).toEqual([1234]);
  });

  it.each([
    { saved: undefined, shown: '', saves: [] },
    { saved: '', shown: '', saves: [] },
    { saved: '7', shown: '7', saves: [] },
    { saved: '12', shown: '', saves: [{ channel: '', share: 'ANTM' }] },
    { saved: 5, shown: '', saves: [{ channel: '', share: 'ANTM' }] },
  ])('a saved channel $saved is shown as "$shown"', ({ saved, shown, saves }) => {
    const e = element(registry, { channel: saved as string, share: 'ANTM' });
    expect(get(e.link.channel)).toBe(shown);
    expect(e.saves).toEqual(saves);
  });

  it('a widget without a channel neither sends nor receives; a new channel is subscribed and saved', () => {
    const lone = element(registry, { share: 'ANTM' });
    lone.header.pick('BBCA');
    expect(heard).toEqual([]);
    createLinkChannel('3', () => undefined, registry).send({ company: company('TLKM') as never });
    expect(get(lone.link.company)?.code).toBe('BBCA');
    heard.length = 0;
    lone.link.setChannel('3');
    expect(lone.widget.data.channel).toBe('3');
    lone.header.pick('ASII');
    expect(heard.map((m) => ('company' in m ? m.company.code : ''))).toEqual(['ASII']);
    lone.link.dispose();
    expect(registry.receivers('3')).toHaveLength(2);
  });
});

describe('the running trade filter', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('takes a new list at once and saves it 700 ms after the last change', () => {
    const saved: unknown[] = [];
    let data: WidgetData = { channel: '2' };
    const filter = createRunningTradeFilter(undefined, (change) => saved.push((data = change(data)).companies));
    filter.apply([{ code: 'BBCA' }]);
    vi.advanceTimersByTime(500);
    filter.apply([{ code: 'TLKM', name: 'Telkom' }]);
    expect(get(filter.companies).map((c) => c.code)).toEqual(['TLKM']);
    vi.advanceTimersByTime(699);
    expect(saved).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(saved).toEqual([[{ code: 'TLKM', name: 'Telkom', logo: undefined }]]);
    expect(data.channel).toBe('2');
    filter.apply([{ code: 'TLKM' }]);
    vi.advanceTimersByTime(1000);
    expect(saved).toHaveLength(1);
  });

  it.each([
    { saved: 'BBCA', list: [] },
    { saved: [{ code: 'BBCA' }, null, { code: 7 }, { name: 'x' }], list: ['BBCA'] },
  ])('reads a saved filter $saved as its companies', ({ saved, list }) => {
    expect(readCompanies(saved).map((c) => c.code)).toEqual(list);
  });

  it.each([
    { codes: [], chips: 0 },
    { codes: ['BBCA'], chips: 1 },
    { codes: ['BBCA', 'TLKM', 'ASII'], chips: 2 },
    { codes: ['BBCA', 'TLKM-W1'], chips: 1 },
    { codes: ['ABCDEFG', 'TLKM'], chips: 1 },
  ])('shows $chips chips for $codes', ({ codes, chips }) => {
    expect(chipCount(codes.map((code) => ({ code })))).toBe(chips);
  });

  it.each([
    { name: 'adds to an empty selection', held: [], chosen: 'BBCA', codes: ['BBCA'] },
    { name: 'adds at the end', held: ['TLKM', 'ASII'], chosen: 'BBCA', codes: ['TLKM', 'ASII', 'BBCA'] },
    { name: 'takes a chosen one out, keeping the order', held: ['TLKM', 'BBCA', 'ASII'], chosen: 'BBCA', codes: ['TLKM', 'ASII'] },
    { name: 'takes the last one out', held: ['BBCA'], chosen: 'BBCA', codes: [] },
  ])('the editor\'s choice $name', ({ held, chosen, codes }) => {
    const list = held.map((code) => ({ code }));
    const next = toggleCompany(list, { code: chosen, logo: 'l.png', name: 'Name' });
    expect(next.map((c) => c.code)).toEqual(codes);
    expect(list.map((c) => c.code)).toEqual(held);
    if (codes.includes(chosen) && !held.includes(chosen)) expect(next.at(-1)).toEqual({ code: chosen, logo: 'l.png', name: 'Name' });
  });

  it.each([
    { pending: true, saves: [['BBCA']] },
    { pending: false, saves: [] },
  ])('a filter going away with a change still unsaved ($pending) writes it at once', ({ pending, saves }) => {
    const saved: unknown[] = [];
    const filter = createRunningTradeFilter([], (change) => saved.push(change(undefined).companies));
    filter.apply([{ code: 'BBCA' }]);
    if (!pending) vi.advanceTimersByTime(700);
    saved.length = 0;
    vi.advanceTimersByTime(300);
    filter.dispose();
    expect((saved as { code: string }[][]).map((l) => l.map((c) => c.code))).toEqual(saves);
    vi.advanceTimersByTime(1000);
    expect(saved).toHaveLength(saves.length);
  });

  it('a filter applied and the page gone within 700 ms: the flush writes it before the stores save', async () => {
    const order: string[] = [];
    const stop = (await import('../../shell/lifecycle')).registerPendingWork(() => order.push('store flush'));
    const filter = createRunningTradeFilter([], (change) => order.push(`write ${change(undefined).companies!.map((c: { code: string }) => c.code)}`));
    try {
      filter.apply([{ code: 'BBCA' }]);
      vi.advanceTimersByTime(300);
      await flushPendingWork();
      expect(order).toEqual(['write BBCA', 'store flush']);
      vi.advanceTimersByTime(1000);
      await flushPendingWork();
      expect(order).toEqual(['write BBCA', 'store flush', 'store flush']);
    } finally {
      stop();
      filter.dispose();
    }
  });

  it('an edited selection applied unchanged neither replaces nor saves the filter', () => {
    const saved: unknown[] = [];
    const filter = createRunningTradeFilter([{ code: 'BBCA' }, { code: 'TLKM' }], (change) => saved.push(change(undefined)));
    const before = get(filter.companies);
    filter.apply(toggleCompany(toggleCompany(before, { code: 'ASII' }), { code: 'ASII' }));
    vi.advanceTimersByTime(1000);
    expect(get(filter.companies)).toBe(before);
    expect(saved).toEqual([]);
  });
});
