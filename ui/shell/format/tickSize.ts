/**
 * The exchange's price step for a price band. Stepping up uses the band the price is in counting a bound
 * as the start of the next band; stepping down counts it as the end of the lower one, so a price on a bound
 * moves into the neighbouring band with that band's step (200 -> 202 up, 199 down).
 */
const BANDS: ReadonlyArray<[bound: number, step: number]> = [
  [200, 1],
  [500, 2],
  [2000, 5],
  [5000, 10],
];
const TOP_STEP = 25;

export function tickSize(price: number, up: boolean): number {
  for (const [bound, step] of BANDS) {
    if (up ? price < bound : price <= bound) return step;
  }
  return TOP_STEP;
}

/** Whether the exchange takes a price: a whole number of its band's steps, counting a bound into the lower band. */
export function onPriceGrid(price: number): boolean {
  return Number.isInteger(price) && price >= 1 && price % tickSize(price, false) === 0;
}

// No band's step is above this, so the grid is never further away.
const MAX_TICK = TOP_STEP;

/** The step from a price: one tick of its band when it is on the grid, else the way to the nearest grid price. */
function priceStep(price: number, up: boolean): number {
  if (!(price > 0) || onPriceGrid(price)) return tickSize(price, up);
  let next = up ? Math.ceil(price) : Math.floor(price);
  for (let i = 0; next > 0 && i < MAX_TICK && !onPriceGrid(next); i++) next += up ? 1 : -1;
  return Math.abs(next - price);
}

/** The price fields' steps: a typed price off the grid steps onto it. */
export const priceTickUp = (price: number): number => priceStep(price, true);
export const priceTickDown = (price: number): number => priceStep(price, false);
