import { ArcElement, Chart, DoughnutController, Legend, Tooltip } from 'chart.js';
import { ChartCanvas, type ChartViewProps } from '@/core/ui/charts/ChartCanvas';

// Doughnuts, and pies as doughnuts without a hole (`cutout: 0`).
Chart.register(DoughnutController, ArcElement, Tooltip, Legend);

export default function DoughnutChart(props: ChartViewProps<'doughnut'>) {
  return <ChartCanvas type="doughnut" {...props} />;
}
