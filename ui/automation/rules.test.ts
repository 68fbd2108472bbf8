import { describe, expect, it } from 'vitest';
import {
  availableLots,
  buyLotsForValue,
  buyPercentLots,
  calculatedStop,
  changeLine,
  conditionalCost,
  conditionalDefaults,
  conditionalDiffers,
  conditionalFromRecord,
  conditionalPrice,
  conditionalValid,
  conditionLabelOf,
  confirmBody,
  emptyTexts,
  estimateRowLabel,
  expiryBounds,
  lotShortfall,
  modeLabelOf,
  modeWire,
  percentOf,
  rowLots,
  rowPrice,
  stopLossCost,
  stopLossDefaults,
  stopLossDiffers,
  stopLossEstimate,
  stopLossFromRecord,
  stopLossValid,
  successText,
  trailingCost,
  trailingDefaults,
  trailingDiffers,
  trailingFromRecord,
  trailingValid,
  triggerRowLabel,
  withdrawMessage,
  type ConditionalState,
  type StopLossState,
  type TrailingState,
} from './rules';
import { BADGE_CLASSES, formKinds, modeText, statusLook, statusText, takeProfitOffered } from './types';

const fees = { buyFee: 0.0015, sellFee: 0.0025 };
const EXPIRY = '2027-01-15';

describe('status table', () => {
  it.each([
    ['ACTIVE', 'dai-badge-warning', true, 'Active'],
    ['OPEN', 'dai-badge-warning', true, 'Open'],
    ['TRIGGERED', 'dai-badge-info', true, 'Triggered'],
    ['EXECUTED', 'dai-badge-success', false, 'Executed'],
    ['WITHDRAWN', 'dai-badge-neutral', false, 'Withdrawn'],
    ['CANCELLED', 'dai-badge-neutral', false, 'Cancelled'],
    ['EXPIRED', 'dai-badge-error', false, 'Expired'],
    ['PAUSED', 'dai-badge-neutral', false, 'Paused'],
    ['toString', 'dai-badge-neutral', false, 'Tostring'],
    [undefined, 'dai-badge-neutral', false, '-'],
  ])('%s: badge %s, amendable %s, shown %s', (status, badge, amendable, text) => {
    const look = statusLook(status);
    expect(BADGE_CLASSES[look.tone]).toBe(badge);
    expect(look.amendable).toBe(amendable);
    expect(statusText(status)).toBe(text);
  });

  it.each([
    ['LAST_PRICE', 'Last Price'],
    ['BEST_BID', 'Best Bid'],
    ['BEST_OFFER', 'Best Offer'],
    ['CUSTOM', 'Custom'],
    [undefined, '-'],
  ])('mode %s reads %s', (mode, text) => expect(modeText(mode)).toBe(text));
});

describe('take profit only in development builds', () => {
  it.each([
    ['1.0.0', false, ['conditional-order', 'trailing-stop', 'stop-loss']],
    ['1.0.0-dev', true, ['conditional-order', 'trailing-stop', 'stop-loss', 'take-profit']],
  ])('version %s', (version, offered, kinds) => {
    expect(takeProfitOffered(version)).toBe(offered);
    expect(formKinds(version)).toEqual(kinds);
  });
});

describe('list rows', () => {
  it.each([
    ['stop-loss', { triggerPrice: 1250, executeQty: 1200 }, '1,250', '1,200'],
    ['trailing-stop', { triggerPrice: 900, executeVolume: 3 }, '900', '3'],
    ['conditional-order', { triggerCondition: 'EQUAL', triggerPriceStart: 1000, triggerPriceEnd: 0, executeVolume: 2 }, '1,000', '2'],
    ['conditional-order', { triggerCondition: 'RANGE', triggerPriceStart: 1000, triggerPriceEnd: 1200, executeVolume: 2 }, '1,000–1,200', '2'],
  ] as const)('%s %j', (kind, record, price, lots) => {
    expect(rowPrice(kind, record)).toBe(price);
    expect(rowLots(record)).toBe(lots);
  });

  it('empty texts by tab', () => {
    expect(emptyTexts('Active')).toEqual({ title: 'Your Active Order is Empty', body: "You don't have any Active Order" });
    expect(emptyTexts('History')).toEqual({ title: 'Your History Order is Empty', body: "You don't have any History Order" });
  });
});

describe('shared lot rules', () => {
  it('available lots round down, 0 without a position', () => {
    expect(availableLots({ available: 1050 })).toBe(10);
    expect(availableLots(undefined)).toBe(0);
    expect(availableLots({ available: Number.NaN })).toBe(0);
  });

  it.each([
    [7, 25, 1],
    [7, 50, 3],
    [7, 75, 5],
    [7, 100, 7],
    [0, 50, undefined],
  ])('%s lots at %s%% give %s', (available, pct, lots) => expect(percentOf(available, pct)).toBe(lots));

  it('the shortfall of 12 lots against 10 reads -2', () => {
    expect(lotShortfall(12, 10)).toBe(-2);
    expect(lotShortfall(10, 10)).toBeUndefined();
  });

  it('expiry: tomorrow to a month ahead, a month ahead by default', () => {
    expect(expiryBounds(new Date(2026, 11, 16, 23, 30))).toEqual({ min: '2026-12-17', max: '2027-01-15', initial: '2027-01-15' });
  });
});

describe('stop loss and take profit', () => {
  const base: StopLossState = { trigger: 900, lots: 10, mode: 'Last Price', custom: 0, expiry: EXPIRY };

  it('defaults follow the company', () => {
    expect(stopLossDefaults(1250, EXPIRY)).toEqual({ trigger: 1250, lots: 0, mode: 'Last Price', custom: 0, expiry: EXPIRY });
    expect(stopLossDefaults(undefined, EXPIRY).trigger).toBe(0);
  });

  it('the estimate against the average price', () => {
    expect(stopLossCost(base, fees)).toBeCloseTo(897_750, 6);
    const e = stopLossEstimate('stop-loss', base, 1000, fees);
    expect(e.result).toBeCloseTo(-103_750, 6);
    expect(e.text).toBe('-Rp 103,750 (-10.36%)');
    expect(stopLossEstimate('stop-loss', base, 0, fees).text).toBe('Rp 0 (0.00%)');
  });

  it.each([
    ['stop-loss', { trigger: 0, mode: 'Custom', custom: 1100 }, 0],
    ['take-profit', { trigger: 0, mode: 'Custom', custom: 1100 }, 1100],
  ] as const)('%s: the guard price', (kind, change, price) => {
    const e = stopLossEstimate(kind, { ...base, ...change }, 1000, fees);
    expect(e.result !== 0).toBe(price !== 0);
  });

  it.each([
    [{}, 10, true],
    [{ lots: 12 }, 10, false],
    [{ lots: 0 }, 10, false],
    [{ trigger: 0 }, 10, false],
    [{}, 0, false],
    [{ mode: 'Custom', custom: 0 }, 10, false],
    [{ mode: 'Custom', custom: 950 }, 10, true],
    [{ expiry: '' }, 10, false],
  ] as const)('%j with %s available: valid %s', (change, available, valid) => {
    expect(stopLossValid({ ...base, ...change }, available)).toBe(valid);
  });

  it('loads a record and tells what differs', () => {
    const loaded = stopLossFromRecord(
      { id: '42', code: 'ABCD', triggerPrice: 900, executeQty: 10, executePriceMode: 'BEST_OFFER', customExecutePrice: 0, expireDate: '2027-01-10' },
      'stop-loss',
      EXPIRY,
    );
    expect(loaded).toEqual({ trigger: 900, lots: 10, mode: 'Custom', custom: 0, expiry: '2027-01-10' });
    expect(stopLossDiffers(loaded, loaded)).toBe(false);
    expect(stopLossDiffers({ ...loaded, expiry: '2027-01-11' }, loaded)).toBe(true);
    expect(stopLossDiffers({ ...loaded, mode: 'Last Price' }, loaded)).toBe(true);
  });
});

describe('trailing stop', () => {
  const base: TrailingState = { trigger: 1000, lots: 2, percent: 5, calc: 0, mode: 'Last Price', expiry: EXPIRY };

  it('defaults, the stop price and the cost', () => {
    expect(trailingDefaults(1000, EXPIRY)).toEqual({ trigger: 1000, lots: 0, percent: 0, calc: 0, mode: 'Last Price', expiry: EXPIRY });
    expect(calculatedStop(1000, 5, true, 0)).toBe(950);
    expect(calculatedStop(1000, 0, true, 950)).toBe(950);
    expect(calculatedStop(1000, 7, false, 950)).toBe(950);
    expect(calculatedStop(1003, 7, true, 0)).toBe(932.79);
    // Shown and sent as typed on a calculator, without a float's tail.
    expect(calculatedStop(51, 23, true, 0)).toBe(39.27);
    expect(String(calculatedStop(1003, 3.33, true, 0))).toBe('969.6');
    expect(trailingCost(base, fees)).toBeCloseTo(2 * 1000 * 100 * 0.9975, 6);
  });

  it.each([
    [{}, 5, true],
    [{ percent: 0 }, 5, false],
    [{ lots: 6 }, 5, false],
    [{ trigger: 0 }, 5, false],
    [{ expiry: '' }, 5, false],
  ] as const)('%j: valid %s', (change, available, valid) => {
    expect(trailingValid({ ...base, ...change }, available)).toBe(valid);
  });

  it('maps anything but the last price to the best bid', () => {
    const r = { id: '7', code: 'X', triggerPrice: 1000, executeVolume: 2, stopPercentage: 5, calculatedStopPrice: 950, executePriceMode: 'CUSTOM', expireDate: EXPIRY };
    const loaded = trailingFromRecord(r, '2027-02-01');
    expect(loaded.mode).toBe('Best Bid');
    expect(trailingDiffers(loaded, loaded)).toBe(false);
    expect(trailingDiffers({ ...loaded, percent: 6 }, loaded)).toBe(true);
  });
});

describe('conditional order', () => {
  const buy: ConditionalState = { ...conditionalDefaults(1000, EXPIRY), lots: 10 };

  it('defaults', () => {
    expect(conditionalDefaults(undefined, EXPIRY)).toEqual({
      side: 'BUY', condition: 'Equal (=)', start: 0, end: 0, lots: 0, mode: 'Last Price', custom: 0, expiry: EXPIRY,
    });
  });

  it.each([
    [{}, 1000],
    [{ mode: 'Custom', custom: 980 }, 980],
    [{ condition: 'Range', end: 1200 }, 1200],
    [{ condition: 'Range', end: 0 }, 1000],
    [{ condition: 'Range', end: 1200, side: 'SELL' }, 1000],
  ] as const)('%j prices the estimate at %s', (change, price) => {
    expect(conditionalPrice({ ...buy, ...change })).toBe(price);
  });

  it('costs with the side fee', () => {
    expect(conditionalCost(buy, fees)).toBeCloseTo(1_001_500, 6);
    expect(conditionalCost({ ...buy, side: 'SELL' }, fees)).toBeCloseTo(997_500, 6);
  });

  it('BUY lots from the limit and the slider', () => {
    expect(buyPercentLots(10_000_000, 1000, 0.0015, 25)).toBe(24);
    expect(buyPercentLots(10_000_000, 0, 0.0015, 25)).toBeUndefined();
    expect(buyPercentLots(50_000, 1000, 0.0015, 25)).toBeUndefined();
    expect(buyLotsForValue(5_000_000, 1000, 0.0015)).toBe(49);
    expect(buyLotsForValue(5_000_000, 0, 0.0015)).toBe(0);
  });

  it.each([
    { limit: 520_780, start: 52, lots: 100 },
    { limit: 510_765, start: 51, lots: 100 },
  ])('at an exact limit of Rp $limit at $start: 100% and the slider give $lots lots, and they may go', ({ limit, start, lots }) => {
    expect(buyPercentLots(limit, start, 0.0015, 100)).toBe(lots);
    expect(buyLotsForValue(limit, start, 0.0015)).toBe(lots);
    expect(conditionalValid({ ...buy, start, lots }, 0, limit, { buyFee: 0.0015, sellFee: 0 })).toBe(true);
    expect(conditionalValid({ ...buy, start, lots: lots + 1 }, 0, limit, { buyFee: 0.0015, sellFee: 0 })).toBe(false);
  });

  it.each([
    ['a BUY within the limit', {}, 0, 10_000_000, true],
    ['a BUY beyond the limit', {}, 0, 1_000_000, false],
    ['a BUY without a limit', {}, 0, 0, false],
    ['a SELL within the lots', { side: 'SELL' }, 10, 0, true],
    ['a SELL beyond the lots', { side: 'SELL' }, 9, 0, false],
    ['no start price', { start: 0 }, 0, 10_000_000, false],
    ['a range ending at its start', { condition: 'Range', end: 1000 }, 0, 10_000_000, false],
    ['a range ending above its start', { condition: 'Range', end: 1010 }, 0, 100_000_000, true],
    ['a custom price of 0', { mode: 'Custom', custom: 0 }, 0, 10_000_000, false],
    ['a negative custom price', { mode: 'Custom', custom: -5 }, 0, 10_000_000, false],
    ['a custom price', { mode: 'Custom', custom: 990 }, 0, 10_000_000, true],
    ['a custom price with a fraction', { mode: 'Custom', custom: 1000.5 }, 0, 10_000_000, false],
    ['a custom price off the grid', { mode: 'Custom', custom: 1003 }, 0, 10_000_000, false],
    ['a trigger price off the grid', { start: 1003 }, 0, 10_000_000, false],
    ['a range ending off the grid', { condition: 'Range', end: 1012 }, 0, 100_000_000, false],
    ['a SELL at a custom price of 0', { side: 'SELL', mode: 'Custom', custom: 0 }, 10, 0, false],
    ['an emptied expiry', { expiry: '' }, 0, 10_000_000, false],
  ] as const)('%s', (_name, change, available, limit, valid) => {
    expect(conditionalValid({ ...buy, ...change }, available, limit, fees)).toBe(valid);
  });

  it('loads a record and tells what differs', () => {
    const r = {
      id: '9', code: 'X', transactionType: '', triggerCondition: 'LESS_THAN_EQUAL', triggerPriceStart: 1000, triggerPriceEnd: 0,
      executeVolume: 3, executePriceMode: 'BEST_OFFER', customExecutePrice: 0, expireDate: EXPIRY,
    };
    const loaded = conditionalFromRecord(r, '2027-02-01');
    expect(loaded).toMatchObject({ side: 'BUY', condition: 'Less Than Equal (<=)', mode: 'Best Offer' });
    expect(conditionLabelOf('SOMETHING')).toBe('Range');
    expect(conditionLabelOf(undefined)).toBe('Equal (=)');
    expect(conditionalDiffers(loaded, loaded)).toBe(false);
    expect(conditionalDiffers({ ...loaded, end: 5 }, loaded)).toBe(false);
    expect(conditionalDiffers({ ...loaded, side: 'SELL' }, loaded)).toBe(true);
  });

  it.each([
    ['LAST_PRICE', 'conditional-order', 'Last Price'],
    ['BEST_OFFER', 'conditional-order', 'Best Offer'],
    ['BEST_OFFER', 'stop-loss', 'Custom'],
    ['', 'stop-loss', 'Custom'],
    ['BEST_BID', 'trailing-stop', 'Best Bid'],
  ] as const)('mode %s in %s reads %s', (wire, kind, label) => expect(modeLabelOf(wire, kind)).toBe(label));
});

describe('confirmation', () => {
  it('a new trailing stop sends its own fields and no custom price', () => {
    const body = confirmBody({
      orderType: 'trailing-stop', typeConfirm: 'submit', idOrder: '77', code: 'ABCD', qty: 2, mode: 'Best Bid',
      expiry: EXPIRY, price: 1000, stopPercent: 5, calPercent: 950, customPrice: 5,
    });
    expect(body).toEqual({
      id: '', code: 'ABCD', triggerPrice: 1000, executeVolume: 2, stopPercentage: 5, calculatedStopPrice: 950,
      executePriceMode: 'BEST_BID', expireDate: EXPIRY,
    });
  });

  it('a conditional SELL turns labels into wire values', () => {
    const body = confirmBody({
      orderType: 'conditional-order', typeConfirm: 'submit', code: 'ABCD', qty: 3, mode: 'Best Offer', expiry: EXPIRY,
      trxType: 'SELL', triggerCondition: 'Less Than Equal (<=)', priceStart: 1000, priceEnd: 0,
    });
    expect(body).toMatchObject({ triggerCondition: 'LESS_THAN_EQUAL', executePriceMode: 'BEST_OFFER', transactionType: 'SELL' });
    expect(estimateRowLabel('conditional-order', 'SELL')).toBe('Estimate Sell');
    expect(estimateRowLabel('conditional-order', 'BUY')).toBe('Estimate Buy');
    expect(estimateRowLabel('stop-loss', 'BUY')).toBe('Estimate Sell');
  });

  it('an amended stop loss keeps its id', () => {
    const body = confirmBody({ orderType: 'stop-loss', typeConfirm: 'amend', idOrder: '42', code: 'ABCD', qty: 1, mode: 'Custom', expiry: EXPIRY, price: 900, customPrice: 890 });
    expect(body).toEqual({ id: '42', code: 'ABCD', triggerPrice: 900, executeQty: 1, executePriceMode: 'CUSTOM', customExecutePrice: 890, expireDate: EXPIRY });
    expect(successText('stop-loss', 'amend')).toBe('Stop Loss amended successfully.');
    expect(successText('conditional-order', 'submit')).toBe('Conditional Order created successfully.');
  });

  it.each([
    ['stop-loss', 'Trigger Price'],
    ['take-profit', 'Trigger Price'],
    ['trailing-stop', 'Trigger Price Start'],
  ] as const)('%s trigger row: %s', (kind, label) => expect(triggerRowLabel(kind)).toBe(label));

  it.each([
    [25, 2.04, '▲ 25 (+2.04%)', true],
    [0, 0, '▲ 0 (+0.00%)', true],
    [-1250, 3.5, '▼ 1,250 (3.50%)', false],
  ])('change %s %s%%', (change, pct, text, up) => expect(changeLine(change, pct)).toEqual({ text, up }));

  it('wire modes', () => expect(['Last Price', 'Best Bid', 'Best Offer', 'Custom'].map(modeWire)).toEqual(['LAST_PRICE', 'BEST_BID', 'BEST_OFFER', 'CUSTOM']));
});

describe('withdrawal messages', () => {
  it.each([
    ['Stop Loss', '5', 'ABCD', 'Are you sure want to withdraw this Stop Loss (ABCD)?'],
    ['Stop Loss', '5', undefined, 'Are you sure want to withdraw this Stop Loss?'],
    ['Trailing Stop', undefined, undefined, 'Are you sure want to withdraw all active Trailing Stop?'],
    [undefined, undefined, undefined, 'Are you sure want to withdraw all active order?'],
  ])('%s %s %s', (type, id, code, text) => expect(withdrawMessage(type, id, code)).toBe(text));
});
