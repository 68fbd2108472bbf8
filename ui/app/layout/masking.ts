/** What a masked money figure reads while the trading preference `hideAmount` is on. */
export const MASKED_TEXT = '••••••';

/** Shown as is, or masked while amounts are hidden. */
export const masked = (text: string, hide: boolean): string => (hide ? MASKED_TEXT : text);

/** "+" before a positive signed amount; negatives carry their own sign. */
export function signedRupiah(value: number, format: (n: number) => string): string {
  return value > 0 ? `+${format(value)}` : format(value);
}
