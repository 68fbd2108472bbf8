export type ChartTab = 'tv' | 'price';

/** A saved chart tab: the advanced chart, or else the simple one. */
export const readChartTab = (value: unknown): ChartTab => (value === 'tv' ? 'tv' : 'price');
