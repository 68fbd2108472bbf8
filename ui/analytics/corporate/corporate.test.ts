import { describe, expect, it } from 'vitest';
import {
  agendaRows,
  cardLayout,
  CORPORATE_ACTION_TYPES,
  formatActionDate,
  monthGrid,
  monthTitle,
  shiftMonth,
  typeTableColumns,
  typeTableRowHeight,
  typeTableRows,
  type CorporateAction,
} from './corporate';

const dividend = { amount: 87.756, cumDate: '2025-12-23', exDate: '2025-12-24', recDate: '2025-12-26', paymentDate: '' };
const meeting = { eventDate: '2025-12-10', venue: '<b>Hall</b>' };

describe('corporate action kinds', () => {
  it('lists the nine kinds in display order with their wire values', () => {
    expect(CORPORATE_ACTION_TYPES.map((t) => [t.label, t.value])).toEqual([
      ['Dividend', 'Dividen'],
      ['Stock Split', 'Stock Split'],
      ['Reverse Split', 'Reverse Stock'],
      ['Right Issue', 'HMETD'],
      ['Warrant', 'WARAN'],
      ['Bonus', 'Saham Bonus'],
      ['Tender Offer', 'Tender Offer Wajib'],
      ['Pubex', 'Public Expose'],
      ['RUPS', 'rups'],
    ]);
  });

  it('shows dates as "Dec 23, 2025" on their calendar day, a missing one as "-"', () => {
    expect(formatActionDate('2025-12-23')).toBe('Dec 23, 2025');
    expect(formatActionDate('')).toBe('-');
    expect(formatActionDate(undefined)).toBe('-');
    expect(formatActionDate('soon')).toBe('-');
  });
});

describe('company cards', () => {
  it.each<[string, Partial<CorporateAction>, string | undefined, string[]]>([
    ['dividend wins over a meeting it holds', { dividend, rups: meeting }, 'dividend', ['Amount', 'Cum Date', 'Ex Date', 'Rec Date', 'Payment Date']],
    ['a meeting', { pubex: meeting }, 'pubex', ['Event Date', 'Venue']],
    ['a reverse split before a split', { stockSplit: { ratio: '1 : 5', factor: 5 } as never, reverseSplit: { ratio: '10 : 1', factor: 0.1 } as never }, 'reverseSplit', ['Ratio', 'Split Factor', 'Cum Date', 'Ex Date', 'Rec Date']],
    ['rights', { rightIssue: { ratio: '5 : 2' } as never }, 'rightIssue', ['Ratio', 'Factor', 'Price', 'Ex Date', 'Rec Date', 'Payment Date', 'Trading Date']],
    ['a tender offer', { tenderOffer: { sharesP: 12.5 } as never }, 'tenderOffer', ['Price', 'Shares', 'Percentage', 'Offer Date', 'Payment Date']],
    ['a warrant', { warrant: { exercisePrice: 150 } as never }, 'warrant', ['Exercise Price', 'Trading Date', 'Exercise Date']],
    ['nothing', {}, undefined, []],
  ])('%s', (_name, members, member, labels) => {
    const layout = cardLayout({ code: 'X', type: 'T', ...members } as CorporateAction);
    expect(layout?.member).toBe(member);
    expect(layout?.fields.map((f) => f.label) ?? []).toEqual(labels);
  });

  it('formats the values of a card', () => {
    const dividendCard = cardLayout({ code: 'X', type: 'Dividend', dividend } as CorporateAction)!;
    expect(dividendCard.fields.map((f) => f.value)).toEqual(['Rp 87.76', 'Dec 23, 2025', 'Dec 24, 2025', 'Dec 26, 2025', '-']);
    const tender = cardLayout({ code: 'X', type: 'T', tenderOffer: { price: 4300, shares: 125000000, sharesP: 12.5, offerStart: '2025-12-01', offerEnd: '2025-12-30', paymentDate: '' } } as CorporateAction)!;
    expect(tender.fields.map((f) => f.value)).toEqual(['Rp 4,300', '125,000,000', '12.50%', 'Dec 01, 2025 - Dec 30, 2025', '-']);
    expect(tender.fields.find((f) => f.label === 'Offer Date')!.wide).toBe(true);
    const venue = cardLayout({ code: 'X', type: 'RUPS', rups: meeting } as CorporateAction)!;
    expect(venue.fields[1]).toEqual({ label: 'Venue', value: '<b>Hall</b>', wide: true });
  });
});

describe('type table', () => {
  it('skips an action without the kind\'s member and writes the rest as texts', () => {
    const rows = typeTableRows('Dividen', [{ code: 'AAAA', dividend }, { code: 'BBBB', rups: meeting }, 'garbage', null]);
    expect(rows).toEqual([['AAAA', 'Rp 87.76', 'Dec 23, 2025', 'Dec 24, 2025', 'Dec 26, 2025', '-']]);
    expect(typeTableRows('rups', { not: 'a list' })).toEqual([]);
  });

  it.each<[Parameters<typeof typeTableColumns>[0], string[], number]>([
    ['Dividen', ['Code', 'Dividend', 'Cum Date', 'Ex Date', 'Rec Date', 'Payment Date'], 30],
    ['HMETD', ['Code', 'Ratio', 'Factor', 'Price', 'Cum Date', 'Ex Date', 'Rec Date', 'Trading'], 40],
    ['Public Expose', ['Code', 'Date', 'Venue'], 40],
    ['Reverse Stock', ['Code', 'Ratio', 'Factor', 'Cum Date', 'Ex Date', 'Rec Date'], 30],
    ['Stock Split', ['Code', 'Ratio', 'Factor', 'Cum Date', 'Ex Date', 'Rec Date'], 30],
    ['Saham Bonus', ['Code', 'Ratio', 'Factor', 'Cum Date', 'Ex Date', 'Rec Date', 'Pay Date'], 30],
    ['Tender Offer Wajib', ['Code', 'Price', 'Shares', '%', 'Offer', 'Payment Date'], 30],
    ['WARAN', ['Code', 'Price', 'Trading', 'Exercise'], 30],
    ['rups', ['Code', 'Event Date', 'Venue'], 40],
  ])('%s columns', (tab, columns, height) => {
    expect(typeTableColumns(tab)).toEqual(columns);
    expect(typeTableRowHeight(tab)).toBe(height);
  });

  it('shows a meeting without venue as "-"', () => {
    expect(typeTableRows('Public Expose', [{ code: 'C', pubex: { eventDate: '2025-12-10' } }])).toEqual([['C', 'Dec 10, 2025', '-']]);
  });
});

describe('agenda', () => {
  it('groups rows by the answer\'s groups and shows only prices above 0', () => {
    const groups = agendaRows([
      { type: 'Warrant', items: [{ code: 'PRWA', dividend: 0, rightPrice: 0, warrantPrice: 150, agenda: 'Trading Start' }] },
      { type: 'Dividend', items: [{ code: 'SMTA', dividend: 87.75, rightPrice: 0, warrantPrice: 0, agenda: 'Cum Date' }, { code: 'NSRA', dividend: 25.5, agenda: 'Ex Date' }] },
    ]);
    expect(groups).toEqual([
      { type: 'Warrant', rows: [{ code: 'PRWA', texts: ['Rp 150', 'Trading Start'] }] },
      { type: 'Dividend', rows: [{ code: 'SMTA', texts: ['Rp 88', 'Cum Date'] }, { code: 'NSRA', texts: ['Rp 26', 'Ex Date'] }] },
    ]);
    expect(agendaRows('nope')).toEqual([]);
  });
});

describe('calendar', () => {
  const ymd = (d: Date) => [d.getFullYear(), d.getMonth() + 1, d.getDate()];

  it('always draws 42 days from the Sunday on or before the first', () => {
    // February 2026 begins on a Sunday.
    const feb = monthGrid(new Date(2026, 1, 17));
    expect(feb).toHaveLength(42);
    expect(ymd(feb[0]!)).toEqual([2026, 2, 1]);
    const dec = monthGrid(new Date(2025, 11, 31));
    expect(dec).toHaveLength(42);
    expect(ymd(dec[0]!)).toEqual([2025, 11, 30]);
    expect(dec[0]!.getDay()).toBe(0);
    expect(ymd(dec[41]!)).toEqual([2026, 1, 10]);
  });

  it('moves by months keeping the day or taking the last day of a shorter month', () => {
    const feb = shiftMonth(new Date(2026, 0, 31), 1);
    expect(ymd(feb)).toEqual([2026, 2, 28]);
    expect(ymd(shiftMonth(feb, 1))).toEqual([2026, 3, 28]);
    expect(ymd(shiftMonth(new Date(2026, 0, 15), -1))).toEqual([2025, 12, 15]);
    expect(monthTitle(new Date(2025, 11, 5))).toBe('December 2025');
  });
});
