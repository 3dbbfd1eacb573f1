// Scales, labels and spacing of the weekly and monthly charts.

export type Metric = 'classes' | 'hours' | 'minutes';

export const CHART_HEIGHT = 220;
export const CHART_SECTIONS = 5;

export function metricValue(point: { classesAttended: number; hoursAttended: number; minutesAttended: number }, metric: Metric): number {
  if (metric === 'hours') return point.hoursAttended;
  if (metric === 'minutes') return point.minutesAttended;
  return point.classesAttended;
}

/** The top of the axis: the largest value with a fifth of headroom, rounded up; 10 with nothing to draw. */
export function chartTop(values: readonly number[]): number {
  const largest = values.length > 0 ? Math.max(...values) : 0;
  return largest > 0 ? Math.ceil(largest * 1.2) : 10;
}

export const axisSuffix = (metric: Metric) => (metric === 'hours' ? 'h' : metric === 'minutes' ? 'm' : '');

/** Weekly axis: the first, the last and every third week carry a label. */
export const showsWeekLabel = (index: number, count: number) => index === 0 || index === count - 1 || index % 3 === 0;

export function weeklySpacing(count: number): number {
  if (count > 20) return 40;
  if (count > 10) return 50;
  return 60;
}

export const monthlySpacing = (count: number) => (count > 6 ? 45 : 60);

export const MONTH_KEYS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'] as const;

/** The key of a month's short name, for months 1 to 12. */
export const monthKey = (month: number) => MONTH_KEYS[(((Math.trunc(month) - 1) % 12) + 12) % 12];

/** A per-week or per-month average in the chosen unit: minutes whole, the others with one decimal. */
export const formatAverage = (value: number, metric: Metric) => (metric === 'minutes' ? String(Math.round(value)) : value.toFixed(1));
