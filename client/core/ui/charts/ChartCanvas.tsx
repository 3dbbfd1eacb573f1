import type { ChartData, ChartOptions, ChartType } from 'chart.js';
import { Chart } from 'react-chartjs-2';

/** What a screen gives any chart. */
export interface ChartViewProps<TType extends ChartType> {
  data: ChartData<TType>;
  options?: ChartOptions<TType>;
  /** Height in pixels; the chart takes the width of its container. */
  height: number;
  /** What the chart shows, for screen readers. */
  label: string;
}

/** The canvas of one chart kind; the kind's module has registered what it draws with. */
export function ChartCanvas<TType extends ChartType>({ type, data, options, height, label }: ChartViewProps<TType> & { type: TType }) {
  // Chart.js sizes the canvas from its container: the container holds the height.
  return (
    <div className="ui-chart" style={{ height }}>
      <Chart type={type} data={data} options={{ responsive: true, maintainAspectRatio: false, ...options } as ChartOptions<TType>} aria-label={label} />
    </div>
  );
}
