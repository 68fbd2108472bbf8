export const SHARIA_TEXTS = {
  title: 'Saham ini tidak termasuk dalam ISSI',
  body: 'Pada dasarnya, seluruh bentuk mu’amalah diperbolehkan selama tidak terdapat dalil yang mengharamkannya.',
} as const;

/** A sharia account sees a notice instead of an order surface for a stock outside the sharia list. */
export function blocksSharia(
  user: { syariah?: boolean } | null | undefined,
  company: { syariah?: boolean } | null | undefined,
): boolean {
  return !!company && user?.syariah === true && company.syariah === false;
}
