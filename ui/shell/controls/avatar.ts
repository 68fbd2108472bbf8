/** Initials: the first letter of each of the first two space-separated words, upper-cased; none for a name that is no text. */
export function avatarInitials(name: unknown): string {
  if (!name || typeof name !== 'string') return '';
  return name
    .split(' ')
    .filter((w) => w.length > 0)
    .slice(0, 2)
    .map((w) => Array.from(w)[0]!.toUpperCase())
    .join('');
}

/** Font size in the 100 x 100 drawing: 60 for one letter, 45 for two. */
export function avatarFontSize(initials: string): number {
  return Array.from(initials).length > 1 ? 45 : 60;
}
