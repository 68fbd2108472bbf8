/** Initials: the first letter of each of the first two space-separated words, upper-cased. */
export function avatarInitials(name: string | null | undefined): string {
  if (!name) return '';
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
