import {
  CategoryScale,
  Chart,
  Filler,
  Legend,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  Tooltip,
  type ChartDataset,
} from 'chart.js';
import annotationPlugin from 'chartjs-plugin-annotation';
import { gradientFill } from './plugins';

// Only what a line chart needs, so the rest of the library stays out of the bundle.
Chart.register(LineController, LineElement, PointElement, LinearScale, CategoryScale, Filler, Legend, Tooltip);

export { Chart, annotationPlugin };

export interface LineChartDataset {
  label: string;
  data: number[];
  color: string;
  fill?: boolean;
  /** Line width; 2 when absent or 0. */
  lineSize?: number;
  /** Write the lowest and highest value beside the line. */
  minMax?: boolean;
}

export interface LineChartData {
  labels: string[];
  datasets: LineChartDataset[];
}

/** A chart dataset styled for the given line; no points are drawn. */
export function styledDataset(set: LineChartDataset, tension: number): ChartDataset<'line', number[]> {
  return {
    label: set.label,
    data: set.data,
    fill: !!set.fill,
    tension,
    borderColor: set.color,
    borderWidth: set.lineSize || 2,
    pointRadius: 0,
    pointHoverRadius: 0,
    backgroundColor: set.fill ? gradientFill : undefined,
  };
}

/** The y tick label: a text tick as it is, else the formatter's text, else whole numbers only. */
export function yTickLabel(value: string | number, formatter?: (value: number) => string): string | number {
  if (typeof value === 'string') return value;
  if (formatter) return formatter(value);
  return Number.isInteger(value) ? value : '';
}

/** The reference line at `startLine`, or none. */
export function startLineAnnotations(startLine: number | undefined | null) {
  if (startLine == null || !Number.isFinite(startLine)) return {};
  return {
    startLine: {
      type: 'line' as const,
      yMin: startLine,
      yMax: startLine,
      borderColor: 'gray',
      borderDash: [6, 6],
      borderWidth: 0.5,
    },
  };
}
