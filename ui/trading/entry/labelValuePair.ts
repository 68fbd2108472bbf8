/** A plain line of a label and a bold value, for text-only places. */
export const labelValuePair = (label: string, value: string | number): { label: string; value: string } => ({
  label,
  value: String(value),
});
