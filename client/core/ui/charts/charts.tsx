// The charts screens draw. Each kind is its own chunk, loaded the first time a
// screen draws one, so Chart.js never weighs on screens without charts.
import { lazy, Suspense, type ComponentType } from 'react';
import type { ChartType } from 'chart.js';
import type { ChartViewProps } from '@/core/ui/charts/ChartCanvas';

export type { ChartViewProps };

function lazyChart<TType extends ChartType>(load: () => Promise<{ default: ComponentType<ChartViewProps<TType>> }>) {
  const Kind = lazy(load);
  return function LazyChart(props: ChartViewProps<TType>) {
    return (
      <Suspense fallback={<div className="ui-chart ui-chart--loading" style={{ height: props.height }} aria-busy="true" />}>
        <Kind {...props} />
      </Suspense>
    );
  };
}

export const BarChart = lazyChart<'bar'>(() => import('@/core/ui/charts/BarChart'));
export const LineChart = lazyChart<'line'>(() => import('@/core/ui/charts/LineChart'));
export const DoughnutChart = lazyChart<'doughnut'>(() => import('@/core/ui/charts/DoughnutChart'));
