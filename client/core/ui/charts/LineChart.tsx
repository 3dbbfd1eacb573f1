import { CategoryScale, Chart, Filler, Legend, LinearScale, LineController, LineElement, PointElement, Tooltip } from 'chart.js';
import { ChartCanvas, type ChartViewProps } from '@/core/ui/charts/ChartCanvas';

// Lines and filled areas (a dataset with `fill`) with their points.
Chart.register(LineController, LineElement, PointElement, CategoryScale, LinearScale, Filler, Tooltip, Legend);

export default function LineChart(props: ChartViewProps<'line'>) {
  return <ChartCanvas type="line" {...props} />;
}
