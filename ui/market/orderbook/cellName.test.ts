import { describe, expect, it } from 'vitest';
import { cellName } from './cellName';

describe('cellName', () => {
  it.each([
    ['Bid Lot', '354', '910', 'Bid Lot 354 at 910'],
    ['Buy', undefined, '1,230', 'Buy at 1,230'],
    ['Send Buy', '5 lot', '1,230', 'Send Buy 5 lot at 1,230'],
    ['Offer Lot', '', undefined, 'Offer Lot'],
    ['Price', '1,230', undefined, 'Price 1,230'],
  ])('%s / %s / %s reads "%s"', (what, shown, price, name) => {
    expect(cellName(what, shown, price)).toBe(name);
  });
});
