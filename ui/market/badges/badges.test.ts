import { describe, expect, it } from 'vitest';
import { companyBadges, stockBadges, type StockBadgeOptions } from './badges';

const none = { notations: [] as string[], notationCodes: '', corpAction: false, uma: false, suspend: false, syariah: false, accel: false, dbx: false, sector: '', subSector: '' };
const labels = (list: { label: string }[]) => list.map((b) => b.label);

describe('stock badges', () => {
  it.each<[string, Partial<typeof none>, StockBadgeOptions, string[]]>([
    ['nothing to show', {}, {}, []],
    ['acceleration and sector alone show nothing in a row', { accel: true, dbx: true, sector: 'Energy' }, {}, []],
    ['one notation letter is shown itself', { notations: ['a'], notationCodes: 'E' }, {}, ['E']],
    ['a longer notation text shows "!"', { notations: ['a', 'b'], notationCodes: 'LY' }, {}, ['!']],
    ['a longer one is expanded on request', { notations: ['a', 'b'], notationCodes: 'LY' }, { expandNotation: true }, ['LY']],
    ['letters without notation texts give no badge', { notationCodes: 'E', uma: true }, {}, ['UMA']],
    ['every badge in order', { notations: ['a'], notationCodes: 'X', corpAction: true, uma: true, syariah: true, suspend: true }, { dayTrade: true }, ['X', 'Day', 'CA', 'UMA', 'S', 'Susp']],
    ['short UMA', { uma: true }, { shortUma: true }, ['U']],
    ['an excluded corporate action and sharia status show nothing', { corpAction: true, syariah: true }, { excludes: { ca: true, syariah: true } }, []],
    ['exclusions leave the rest', { corpAction: true, syariah: true, suspend: true }, { excludes: { ca: true } }, ['S', 'Susp']],
    ['day trade alone', {}, { dayTrade: true }, ['Day']],
  ])('%s', (_name, company, options, expected) => {
    expect(labels(stockBadges({ ...none, ...company }, options))).toEqual(expected);
  });

  it('only the notation, CA and UMA badges act on a click', () => {
    const all = stockBadges({ ...none, notations: ['a'], notationCodes: 'X', corpAction: true, uma: true, syariah: true, suspend: true }, { dayTrade: true });
    expect(all.map((b) => b.action ?? null)).toEqual(['notations', null, 'ca', 'uma', null, null]);
    expect(all.find((b) => b.key === 'ca')!.title).toBe('Company has corporate action');
  });

  it('reads garbled records as having nothing', () => {
    expect(stockBadges({ notations: 'x' as never, uma: 'yes' as never })).toEqual([]);
    expect(stockBadges(undefined)).toEqual([]);
  });
});

describe('company badge row', () => {
  it('shows the notation codes, every flag and the sector, in order', () => {
    const row = companyBadges({ ...none, notations: ['a', 'b'], notationCodes: 'LY', corpAction: true, uma: true, suspend: true, syariah: true, accel: true, dbx: true, sector: 'Energy', subSector: 'Coal' });
    expect(labels(row)).toEqual(['LY', 'CA', 'UMA', 'Suspended', 'Syariah', 'Acceleration', 'DBX', 'Energy']);
    expect(row.map((b) => b.action ?? null)).toEqual(['notations', null, null, null, null, null, null, null]);
    expect(row.map((b) => b.title ?? null)).toEqual([null, 'Company has corporate action', 'Unusual Market Activity', null, null, null, 'Development Board', null]);
  });

  it('falls back to the sub-sector, and shows nothing for a plain record', () => {
    expect(labels(companyBadges({ ...none, subSector: 'Banks' }))).toEqual(['Banks']);
    expect(companyBadges({ ...none })).toEqual([]);
  });
});
