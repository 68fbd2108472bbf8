import { describe, expect, it } from 'vitest';
import { formatNumber } from '../../shell/format/number';
import { readDecimal, readInt, readIntAt } from './frame';
import { levelText, parseOrderBookFrame } from './orderBook';
import { parsePriceFrame } from './price';

/** The plain rules the fast readers must match for every input. */
function decimalRule(text: string | undefined): number | null {
  if (text === undefined) return null;
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

function intRule(text: string | undefined): number | null {
  if (text === undefined) return null;
  const trimmed = text.trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return Number.isSafeInteger(n) ? n : null;
}

const TRICKY = [
  undefined, '', ' ', '0', '-0', '+0', '00', '007', '-007', '5', '+5', '-5', '4500', '-4500', '+-5', '-+5', '--5', '-', '+',
  '.', '-.', '+.', '.5', '-.5', '5.', '-5.', '4520.5', '0.1', '0.30000000000000004', '1.005', '-1.5', '1..5', '1.2.3',
  '999999999999999', '9999999999999999', '-999999999999999', '9007199254740991', '9007199254740992', '9007199254740993',
  '123456789012345.6', '0.123456789012345', '0.1234567890123456', '1e5', '1E5', '-1e-3', '0x1F', '0b11', '0o7',
  'Infinity', '-Infinity', 'NaN', ' 12', '12 ', '\t12\n', '\u00a012', '\ufeff12', '1 2', '12a', 'a12', '1,500', '١٢',
  '\u0000', '1\u0000', '4500:100', '1_000', String(2 ** 60), '100000000000000000000000', '1'.repeat(400),
];

const same = (a: number | null, b: number | null) => (a === null || b === null ? a === b : Object.is(a, b));

describe('number fields', () => {
  it.each(TRICKY.map((t) => [t]))('%j reads as the plain rules do', (text) => {
    expect(same(readDecimal(text), decimalRule(text))).toBe(true);
    expect(same(readInt(text), intRule(text))).toBe(true);
    if (text !== undefined) expect(same(readIntAt(`|${text}|`, 1, text.length + 1), intRule(text))).toBe(true);
  });

  it('random digit strings read as the plain rules do', () => {
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const chars = '0123456789.-+ e';
    for (let i = 0; i < 20000; i++) {
      let t = '';
      const n = Math.floor(rnd() * 20);
      for (let j = 0; j < n; j++) t += rnd() < 0.85 ? chars[Math.floor(rnd() * 10)] : chars[10 + Math.floor(rnd() * 5)];
      if (!same(readDecimal(t), decimalRule(t)) || !same(readInt(t), intRule(t))) throw new Error(`differs on ${JSON.stringify(t)}`);
    }
  });
});

describe('level texts', () => {
  it.each([
    0, -0, 5, 999, 1000, -1000, 1001, 1010, 1100, 4500, 999999, 1000000, -1234567, 100000000, 2 ** 31, -(2 ** 31), 2 ** 32,
    9007199254740991, -9007199254740991, 9007199254740992, 1e21, 1.5, -0.4, NaN, Infinity,
  ])('%d is written as formatNumber writes it', (n) => expect(levelText(n)).toBe(formatNumber(n)));
});

/** Numbers (some odd) joined by separators picked from `separators`. */
function tokens(rnd: () => number, separators: string[]): string {
  const numbers = ['4500', '7', '0', '-3', '+2', '1.5', '', 'a', '99999999999999999'];
  let t = '';
  const n = Math.floor(rnd() * 16);
  for (let j = 0; j < n; j++) {
    t += rnd() < 0.85 ? numbers[Math.floor(rnd() * 3)] : numbers[3 + Math.floor(rnd() * 6)];
    t += separators[Math.floor(rnd() * separators.length)];
  }
  return t;
}

describe('order book levels', () => {
  /** Levels read the plain way: split on "_" and ":". */
  function levelsRule(text: string): Array<[number, number, number]> | null {
    const out: Array<[number, number, number]> = [];
    for (const level of text.split('_')) {
      if (level === '') continue;
      const parts = level.split(':');
      if (parts.length < 3) return null;
      const [p, l, f] = parts.map(intRule);
      if (p === null || l === null || f === null) return null;
      out.push([p, l, f]);
    }
    return out;
  }

  it('random level lists read as the plain split rule does', () => {
    let seed = 11;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let i = 0; i < 20000; i++) {
      const t = tokens(rnd, ['_', ':', ':', ':', ' ', '-']);
      const queue = parseOrderBookFrame(`X?B|1|1|${t}`)!.queues[0];
      const got = queue ? queue.prices.map((l) => [l.price, l.lot, l.freq]) : null;
      const want = levelsRule(t);
      if (JSON.stringify(got) !== JSON.stringify(want)) throw new Error(`differs on ${JSON.stringify(t)}`);
    }
  });

  /** Whole frames read the plain way: split on ";", "|", "_" and ":". */
  function frameRule(payload: string) {
    const at = payload.indexOf('?');
    if (at <= 0) return null;
    const frame = { code: payload.slice(0, at), queues: [] as unknown[], summary: null as unknown, theo: null as unknown };
    for (const line of payload.slice(at + 1).split(';')) {
      if (line === '') continue;
      const f = line.split('|');
      if (f[0] === 'T' || f[0] === 'S') {
        const n = f[0] === 'T' ? 6 : 7;
        const read = f[0] === 'T' ? intRule : decimalRule;
        const values = f.length > n ? f.slice(1, n + 1).map(read) : null;
        if (values && !values.includes(null)) {
          if (f[0] === 'T') frame.theo = values;
          else frame.summary = values;
        }
      } else if (f.length >= 4) {
        const totals = [decimalRule(f[1]), decimalRule(f[2])];
        const levels = levelsRule(f[3]);
        if (!totals.includes(null) && levels) frame.queues.push([f[0], ...totals, levels]);
      }
    }
    return frame;
  }

  it('random frames read as the plain split rule does', () => {
    let seed = 5;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let i = 0; i < 30000; i++) {
      const t = (rnd() < 0.8 ? 'X?' : '') + tokens(rnd, ['|', '|', '|', ';', ':', ':', '_', '?', ';T|', ';S|', ';B|1|1|', '']);
      const f = parseOrderBookFrame(t);
      const got = f && {
        code: f.code,
        queues: f.queues.map((q) => [q.queueType, q.totalLot, q.totalFreq, q.prices.map((l) => [l.price, l.lot, l.freq])]),
        summary: f.summary && Object.values(f.summary),
        theo: f.theo && Object.values(f.theo),
      };
      if (JSON.stringify(got) !== JSON.stringify(frameRule(t))) throw new Error(`differs on ${JSON.stringify(t)}`);
    }
  });

  it.each([
    ['a fourth field is not read', '1000:5:1:junk_995:3:2', [[1000, 5, 1], [995, 3, 2]]],
    ['a level without its frequency drops the line', '1000:5', null],
    ['only separators', '___', []],
  ])('%s', (_name, text, expected) => {
    const queue = parseOrderBookFrame(`X?B|1|1|${text}`)!.queues[0];
    expect(queue ? queue.prices.map((l) => [l.price, l.lot, l.freq]) : null).toEqual(expected);
  });
});

describe('price frames', () => {
  /** The plain way: split on "|", six fields at least and a code. */
  function priceRule(payload: string) {
    const f = payload.split('|');
    if (f.length < 6 || f[0] === '') return null;
    const n = f.slice(1, 6).map(decimalRule);
    return n.includes(null) ? null : [f[0], n[0], n[0]! - n[1]!, n[2], n[3], n[4]];
  }

  it('random price frames read as the plain split rule does', () => {
    let seed = 3;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let i = 0; i < 20000; i++) {
      const t = (rnd() < 0.7 ? 'BBCA|' : '') + tokens(rnd, ['|', '|', '|', '|', ' ', '.', '']);
      const p = parsePriceFrame(t);
      const got = p && [p.code, p.current, p.change, p.open, p.high, p.low];
      if (JSON.stringify(got) !== JSON.stringify(priceRule(t))) throw new Error(`differs on ${JSON.stringify(t)}`);
    }
  });
});
