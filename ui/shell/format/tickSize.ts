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
