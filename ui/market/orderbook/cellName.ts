/**
 * The spoken name of a book or ladder cell, in the columns' own words: what the cell is, what it shows and
 * at which price ("Bid Lot 354 at 910", "Buy at 1,230", "Send Buy 5 lot at 1,230"). An empty part is left out.
 */
export function cellName(what: string, shown?: string, price?: string): string {
  return [what, shown || '', price ? `at ${price}` : ''].filter(Boolean).join(' ');
}
