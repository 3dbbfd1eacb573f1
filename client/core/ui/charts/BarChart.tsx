import { BarController, BarElement, CategoryScale, Chart, Legend, LinearScale, Tooltip } from 'chart.js';
import { ChartCanvas, type ChartViewProps } from '@/core/ui/charts/ChartCanvas';

// Only what a bar chart draws with: the rest of Chart.js stays out of the bundle.
Chart.register(BarController, BarElement, CategoryScale, LinearScale, Tooltip, Legend);

export default function BarChart(props: ChartViewProps<'bar'>) {
  return <ChartCanvas type="bar" {...props} />;
}
