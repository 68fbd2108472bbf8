/**
 * The name the profile trigger shows: one word alone, else the first word, a space and the first
 * letter of the second. Empty without a name.
 */
export function shortName(name: string | null | undefined): string {
  const words = typeof name === 'string' ? name.trim().split(/\s+/).filter((w) => w !== '') : [];
  if (words.length === 0) return '';
  if (words.length === 1) return words[0]!;
  return `${words[0]} ${Array.from(words[1]!)[0]}`;
}

/** The check badge's colour: purple for internal users, yellow for VIP fast trade, blue for fast trade. */
export function profileBadge(flags: { internal: boolean; fastTrade: boolean; fastTradeVip: boolean }): 'internal' | 'vip' | 'fast' | null {
  if (flags.internal) return 'internal';
  if (flags.fastTradeVip) return 'vip';
  if (flags.fastTrade) return 'fast';
  return null;
}
