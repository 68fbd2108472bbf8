const UNITS = ['B', 'KB', 'MB', 'GB', 'TB', 'PB', 'EB'] as const;

/** Size text in powers of 1024: "1.5 KB", "1 MB"; nothing sensible or at most 0 is "0 B". */
export function formatBytes(bytes: number | null | undefined, dec = 1): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return '0 B';
  let unit = 0;
  while (unit < UNITS.length - 1 && bytes >= 1024 ** (unit + 1)) unit += 1;
  const scaled = bytes / 1024 ** unit;
  const text = Number.isInteger(scaled) ? String(scaled) : scaled.toFixed(Math.max(0, dec));
  return `${text} ${UNITS[unit]}`;
}
