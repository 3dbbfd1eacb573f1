// The weekly or monthly area chart with its metric switch and summary line.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineChart } from '@/core/ui/charts/charts';
import {
  axisSuffix,
  CHART_HEIGHT,
  CHART_SECTIONS,
  chartTop,
  formatAverage,
  type Metric,
  metricValue,
  monthKey,
  monthlySpacing,
  showsWeekLabel,
  weeklySpacing,
} from '@/features/training/attendance/stats/chartScale';
import { formatFigure } from '@/features/training/attendance/stats/numbers';
import { Segmented } from '@/features/training/attendance/stats/Segmented';
import type { MonthlyPoint, MonthlySummary, WeeklyPoint, WeeklySummary } from '@/features/training/attendance/stats/statsTypes';

type SeriesChartProps =
  | { kind: 'weekly'; title: string; points: readonly WeeklyPoint[]; summary: WeeklySummary; color: string }
  | { kind: 'monthly'; title: string; points: readonly MonthlyPoint[]; summary: MonthlySummary; color: string };

const METRICS: readonly Metric[] = ['classes', 'hours', 'minutes'];

export function SeriesChart(props: SeriesChartProps) {
  const { t } = useTranslation();
  const [metric, setMetric] = useState<Metric>('classes');
  const scroller = useRef<HTMLDivElement>(null);
  // Open on the newest points, at the right end of a long chart.
  useEffect(() => {
    const element = scroller.current;
    if (element) element.scrollLeft = element.scrollWidth;
  }, [props.points.length]);
  const { kind, title, points, summary, color } = props;
  const k = (name: string) => `stats:attendance.${name}`;
  const values = points.map((point) => metricValue(point, metric));
  const top = chartTop(values);
  const suffix = axisSuffix(metric);
  const spacing = kind === 'weekly' ? weeklySpacing(points.length) : monthlySpacing(points.length);
  const labels = points.map((point, index) => {
    if ('weekNumber' in point) return showsWeekLabel(index, points.length) ? t(k('weekShortLabel'), { count: point.weekNumber }) : '';
    return t(k(`monthsShort.${monthKey(point.month)}`));
  });
  const detailTitle = (index: number) => {
    const point = points[index];
    if (!point) return '';
    if ('weekNumber' in point) return point.label || t(k('weekLabelWithYear'), { count: point.weekNumber, year: point.year });
    return `${point.label || t(k(`monthsShort.${monthKey(point.month)}`))} ${point.year} ${t(k('units.weeks'), { value: point.weeksInPeriod })}`;
  };

  const total = metric === 'hours' ? summary.totalHours : metric === 'minutes' ? summary.totalMinutes : summary.totalClasses;
  const average =
    props.kind === 'weekly'
      ? { classes: props.summary.averagePerWeek, hours: props.summary.averageHoursPerWeek, minutes: props.summary.averageMinutesPerWeek }[metric]
      : { classes: props.summary.averagePerMonth, hours: props.summary.averageHoursPerMonth, minutes: props.summary.averageMinutesPerMonth }[metric];
  const unitKey = `${metric}Per${kind === 'weekly' ? 'Week' : 'Month'}`;

  return (
    <section className="as-card" data-testid={`stats-${kind}`}>
      <h2>{title}</h2>
      <Segmented
        options={METRICS.map((value) => ({ value, label: t(k(`metrics.${value}`)) }))}
        value={metric}
        onChange={setMetric}
        label={title}
        testId={`stats-${kind}-metric`}
      />
      {points.length === 0 ? (
        <p className="as-muted" data-testid={`stats-${kind}-empty`}>
          {t(k('empty.noDataPeriod'))}
        </p>
      ) : (
        <>
          <div className="as-scroll" ref={scroller}>
            <div style={{ width: Math.max(spacing * points.length, 240) }}>
              <LineChart
                height={CHART_HEIGHT}
                label={title}
                data={{ labels, datasets: [{ data: values, fill: true, borderColor: color, backgroundColor: `${color}33`, tension: 0.3, pointRadius: 3 }] }}
                options={{
                  plugins: {
                    legend: { display: false },
                    tooltip: {
                      callbacks: {
                        title: (items) => detailTitle(items[0]?.dataIndex ?? 0),
                        afterTitle: (items) => points[items[0]?.dataIndex ?? 0]?.date ?? '',
                        label: (item) => `${item.formattedValue}${suffix}`,
                      },
                    },
                  },
                  scales: {
                    x: { ticks: { autoSkip: false, maxRotation: 0 } },
                    y: { min: 0, max: top, ticks: { stepSize: top / CHART_SECTIONS, callback: (value) => `${value}${suffix}` } },
                  },
                }}
              />
            </div>
          </div>
          <p className="as-muted" data-testid={`stats-${kind}-summary`}>
            {`${t(k('summaryLabels.totalLabel'))}: ${formatFigure(total)} • ${t(k('summaryLabels.averageLabel'))}: ${t(k(`units.${unitKey}`), { value: formatAverage(average, metric) })}`}
          </p>
          {kind === 'weekly' && <p className="as-muted">{t(k('summaryLabels.displayWeeks'), { count: points.length })}</p>}
        </>
      )}
    </section>
  );
}
