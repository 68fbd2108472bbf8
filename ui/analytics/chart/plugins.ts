import type { Chart, ChartType, Plugin, ScriptableContext } from 'chart.js';
import { withAlpha } from '../../shell/theme/colors';
import { placeMinMaxLabels } from './minMax';

export interface MinMaxOptions {
  show: boolean;
  formatter?: (value: number) => string;
}

declare module 'chart.js' {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  interface PluginOptionsByType<TType extends ChartType> {
    minMaxPlugin?: Partial<MinMaxOptions>;
    hoverLine?: Record<string, never>;
  }
}

/** A dashed vertical line at the hovered x, gone again when the pointer leaves. */
export const hoverLine: Plugin<'line'> = {
  id: 'hoverLine',
  afterDraw(chart) {
    const active = chart.tooltip?.getActiveElements() ?? [];
    if (!active.length) return;
    const x = active[0].element.x;
    const { top, bottom } = chart.chartArea;
    const ctx = chart.ctx;
    ctx.save();
    ctx.setLineDash([5, 5]);
    ctx.strokeStyle = 'gray';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(x, top);
    ctx.lineTo(x, bottom);
    ctx.stroke();
    ctx.restore();
  },
  afterEvent(chart, args) {
    if (args.event.type === 'mouseout') chart.draw();
  },
};

/** Writes each dataset's lowest and highest value beside its points, in the line's colour. */
export const minMaxPlugin: Plugin<'line', Partial<MinMaxOptions>> = {
  id: 'minMaxPlugin',
  defaults: { show: false },
  beforeDatasetsDraw(chart, _args, options) {
    if (!options.show) return;
    const ctx = chart.ctx;
    ctx.save();
    ctx.font = '12px sans-serif';
    ctx.textAlign = 'center';
    chart.data.datasets.forEach((dataset, index) => {
      const values = (dataset.data ?? []) as number[];
      if (!values.length) return;
      const points = chart.getDatasetMeta(index).data.map((el) => (el ? { x: el.x, y: el.y } : undefined));
      const color = typeof dataset.borderColor === 'string' ? dataset.borderColor : 'black';
      ctx.fillStyle = color;
      const labels = placeMinMaxLabels(values, points, chart.chartArea.right, (t) => ctx.measureText(t).width, options.formatter);
      for (const label of labels) ctx.fillText(label.text, label.x, label.y);
    });
    ctx.restore();
  },
};

/** A fill fading from the line's colour at 0.3 at the top of the chart area to nothing at the bottom. */
export function gradientFill(context: ScriptableContext<'line'>): CanvasGradient | undefined {
  const chart: Chart = context.chart;
  const area = chart.chartArea;
  if (!area) return undefined;
  const border = context.dataset.borderColor;
  const color = typeof border === 'string' ? border : 'black';
  const gradient = chart.ctx.createLinearGradient(0, area.top, 0, area.bottom);
  gradient.addColorStop(0, withAlpha(color, 0.3));
  gradient.addColorStop(1, withAlpha(color, 0));
  return gradient;
}
