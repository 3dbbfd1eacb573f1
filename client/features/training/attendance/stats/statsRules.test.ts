import { describe, expect, it } from 'vitest';
import { axisSuffix, chartTop, formatAverage, monthKey, monthlySpacing, showsWeekLabel, weeklySpacing } from '@/features/training/attendance/stats/chartScale';
import { combineMonthly, combineWeekly } from '@/features/training/attendance/stats/combineSeries';
import { formatFigure } from '@/features/training/attendance/stats/numbers';
import { retrySeries, seriesParamsComplete } from '@/features/training/attendance/stats/statsQueries';
import type { MonthlySeries, WeeklySeries } from '@/features/training/attendance/stats/statsTypes';
import { computeStreaks, isoWeekYear, isoWeeksInYear, type WeekCount } from '@/features/training/attendance/stats/streaks';
import { DARK_PALETTE, LIGHT_PALETTE, techniqueSlices } from '@/features/training/attendance/stats/techniqueShares';

// "2025:51=1" is week 51 of 2025 with one class.
const weeks = (text: string): WeekCount[] =>
  text.split(' ').map((entry) => {
    const [year, rest] = entry.split(':');
    const [week, classes] = (rest ?? '').split('=');
    return { year: Number(year), weekNumber: Number(week), classesAttended: Number(classes) };
  });

describe('streaks', () => {
  it.each([
    ['no weeks', '', 0, 0],
    ['one week with a class', '2026:10=2', 1, 1],
    ['the newest week without a class ends the current run', '2026:8=1 2026:9=1 2026:10=1 2026:11=0', 0, 3],
    ['the current run is the newest one, the best the longest', '2026:1=1 2026:2=1 2026:3=1 2026:4=1 2026:5=0 2026:6=1 2026:7=3', 2, 4],
    ['order of the input does not matter', '2026:7=3 2026:2=1 2026:6=1 2026:1=1 2026:5=0 2026:4=1 2026:3=1', 2, 4],
    ['a missing week breaks a run', '2026:3=1 2026:4=1 2026:6=1', 1, 2],
    ['week 52 of a 52-week year joins week 1', '2025:51=1 2025:52=1 2026:1=1 2026:2=1', 4, 4],
    ['week 53 of a 53-week year joins week 1', '2026:52=1 2026:53=1 2027:1=1', 3, 3],
    ['week 52 of a 53-week year does not join week 1 of the next', '2026:51=1 2026:52=1 2027:1=1', 1, 2],
    ['an empty week 53 breaks the run across years', '2026:52=1 2026:53=0 2027:1=1', 1, 1],
    ['weeks of years apart do not join', '2024:52=1 2026:1=1', 1, 1],
    ['zero everywhere', '2026:1=0 2026:2=0', 0, 0],
  ])('%s', (_label, text, current, best) => {
    expect(computeStreaks(text === '' ? [] : weeks(text))).toEqual({ current, best });
  });

  it.each([
    ['2025-12-28', 2025],
    ['2025-12-29', 2026],
    ['2027-01-01', 2026],
    ['2027-01-03', 2026],
    ['2027-01-04', 2027],
    ['2026-06-15', 2026],
  ])('%s is in ISO week-year %i', (day, year) => {
    expect(isoWeekYear(new Date(`${day}T12:00:00Z`))).toBe(year);
  });

  it.each([
    [2020, 53],
    [2021, 52],
    [2025, 52],
    [2026, 53],
    [2027, 52],
    [2032, 53],
  ])('ISO year %i has %i weeks', (year, count) => {
    expect(isoWeeksInYear(year)).toBe(count);
  });
});

const weekly = (totalClasses: number, totalMinutes: number, totalWeeks: number, points = 0): WeeklySeries => ({
  dataPoints: Array.from({ length: points }, (_, index) => ({
    date: `2026-01-0${index + 1}`,
    year: 2026,
    weekNumber: index + 1,
    classesAttended: index,
    minutesAttended: 60 * index,
    hoursAttended: index,
  })),
  summary: { totalClasses, totalMinutes, totalHours: totalMinutes / 60, totalWeeks, averagePerWeek: -1, averageMinutesPerWeek: -1, averageHoursPerWeek: -1 },
});

describe('combined weekly summary', () => {
  it.each([
    ['both years', weekly(10, 600, 52), weekly(4, 250, 10), { totalClasses: 14, totalMinutes: 850, totalHours: 14.2, totalWeeks: 62, averagePerWeek: 0.2, averageMinutesPerWeek: 13.7, averageHoursPerWeek: 0.2 }],
    ['only the current year', undefined, weekly(7, 420, 3), { totalClasses: 7, totalMinutes: 420, totalHours: 7, totalWeeks: 3, averagePerWeek: 2.3, averageMinutesPerWeek: 140, averageHoursPerWeek: 2.3 }],
    ['no weeks at all', weekly(0, 0, 0), weekly(0, 0, 0), { totalClasses: 0, totalMinutes: 0, totalHours: 0, totalWeeks: 0, averagePerWeek: 0, averageMinutesPerWeek: 0, averageHoursPerWeek: 0 }],
    ['nothing answered', undefined, undefined, { totalClasses: 0, totalMinutes: 0, totalHours: 0, totalWeeks: 0, averagePerWeek: 0, averageMinutesPerWeek: 0, averageHoursPerWeek: 0 }],
  ])('%s', (_label, previous, current, summary) => {
    expect(combineWeekly(previous, current).summary).toEqual(summary);
  });

  it('joins the previous year before the current one', () => {
    const previous = weekly(0, 0, 2, 2);
    previous.dataPoints.forEach((point) => (point.year = 2025));
    const points = combineWeekly(previous, weekly(0, 0, 1, 1)).points;
    expect(points.map((point) => `${point.year}:${point.weekNumber}`)).toEqual(['2025:1', '2025:2', '2026:1']);
  });
});

const monthly = (year: number, months: number, totalClasses: number, totalMinutes: number, perWeek: number): MonthlySeries => ({
  dataPoints: Array.from({ length: months }, (_, index) => ({
    date: `${year}-01-01`,
    year,
    month: index + 1,
    classesAttended: 0,
    minutesAttended: 0,
    hoursAttended: 0,
    weeksInPeriod: 4.4,
  })),
  summary: {
    totalClasses,
    totalMinutes,
    totalHours: totalMinutes / 60,
    totalMonths: months,
    averagePerWeek: perWeek,
    averageMinutesPerWeek: perWeek * 60,
    averageHoursPerWeek: perWeek,
    averagePerMonth: -1,
    averageMinutesPerMonth: -1,
    averageHoursPerMonth: -1,
  },
});

describe('combined monthly summary', () => {
  it.each([
    ['per-week figures of the current year', monthly(2025, 12, 30, 1800, 0.6), monthly(2026, 3, 10, 700, 0.8), { weekly: 0.8, perMonth: 2.7, minutesPerMonth: 166.7, hoursPerMonth: 2.8, months: 15 }],
    ['the previous year when the current did not answer', monthly(2025, 12, 30, 1800, 0.6), undefined, { weekly: 0.6, perMonth: 2.5, minutesPerMonth: 150, hoursPerMonth: 2.5, months: 12 }],
    ['no points divides by one', monthly(2025, 0, 0, 0, 0), monthly(2026, 0, 3, 90, 0), { weekly: 0, perMonth: 3, minutesPerMonth: 90, hoursPerMonth: 1.5, months: 0 }],
  ])('%s', (_label, previous, current, expected) => {
    const { summary } = combineMonthly(previous, current);
    expect(summary.averagePerWeek).toBe(expected.weekly);
    expect(summary.averagePerMonth).toBe(expected.perMonth);
    expect(summary.averageMinutesPerMonth).toBe(expected.minutesPerMonth);
    expect(summary.averageHoursPerMonth).toBe(expected.hoursPerMonth);
    expect(summary.totalMonths).toBe(expected.months);
    expect(summary.totalClasses).toBe((previous?.summary.totalClasses ?? 0) + (current?.summary.totalClasses ?? 0));
  });
});

describe('chart scale and labels', () => {
  it.each([
    [[], 10],
    [[0, 0], 10],
    [[5], 6],
    [[3, 7, 2], 9],
    [[10], 12],
    [[1.5], 2],
    [[90, 120], 144],
  ])('values %j reach up to %i', (values, top) => {
    expect(chartTop(values)).toBe(top);
  });

  it.each([
    [0, 30, true],
    [29, 30, true],
    [3, 30, true],
    [6, 30, true],
    [1, 30, false],
    [4, 30, false],
    [28, 30, false],
  ])('week at %i of %i labelled: %s', (index, count, shown) => {
    expect(showsWeekLabel(index, count)).toBe(shown);
  });

  it.each([
    [1, 60, 60],
    [6, 60, 60],
    [7, 60, 45],
    [10, 60, 45],
    [11, 50, 45],
    [20, 50, 45],
    [21, 40, 45],
    [104, 40, 45],
  ])('%i points: %i px a week, %i px a month', (count, week, month) => {
    expect(weeklySpacing(count)).toBe(week);
    expect(monthlySpacing(count)).toBe(month);
  });

  it.each([
    ['classes', '', 2.25, '2.3'],
    ['hours', 'h', 1, '1.0'],
    ['minutes', 'm', 87.6, '88'],
  ] as const)('%s: axis suffix "%s", average %d written %s', (metric, suffix, value, written) => {
    expect(axisSuffix(metric)).toBe(suffix);
    expect(formatAverage(value, metric)).toBe(written);
  });

  it.each([
    [1, 'jan'],
    [12, 'dec'],
    [6, 'jun'],
  ])('month %i is %s', (month, key) => {
    expect(monthKey(month)).toBe(key);
  });

  it.each([
    [3, '3'],
    [2.5, '2.5'],
    [2.25, '2.3'],
    [0, '0'],
    [undefined, '0'],
    [null, '0'],
    [Number.NaN, '0'],
  ])('figure %s is written %s', (value, written) => {
    expect(formatFigure(value)).toBe(written);
  });
});

describe('technique donut', () => {
  it('shares with one decimal over all tagged classes, capitalised names', () => {
    const slices = techniqueSlices(
      [
        { tagName: 'guard', classesAttended: 2 },
        { tagName: 'passing', classesAttended: 1 },
        { tagName: 'Takedowns', classesAttended: 0 },
      ],
      false,
    );
    expect(slices.map((slice) => [slice.name, slice.count, slice.percentage])).toEqual([
      ['Guard', 2, '66.7'],
      ['Passing', 1, '33.3'],
    ]);
  });

  it.each([
    ['light', false, LIGHT_PALETTE],
    ['dark', true, DARK_PALETTE],
  ] as const)('%s colours are taken in turn and start again after eleven', (_label, dark, palette) => {
    const tags = Array.from({ length: 13 }, (_, index) => ({ tagName: `t${index}`, classesAttended: 1 }));
    const colours = techniqueSlices(tags, dark).map((slice) => slice.color);
    expect(colours.slice(0, 11)).toEqual([...palette]);
    expect(colours.slice(11)).toEqual([palette[0], palette[1]]);
    expect(new Set(colours).size).toBe(11);
  });

  it('nothing tagged gives no slices', () => {
    expect(techniqueSlices([], true)).toEqual([]);
  });
});

describe('series requests', () => {
  it.each([
    [{ period: 'year', year: 2026 }, true],
    [{ period: 'year' }, false],
    [{ period: 'month', year: 2026, month: 3 }, true],
    [{ period: 'month', year: 2026 }, false],
    [{ period: 'custom', startDate: '2026-01-01', endDate: '2026-02-01' }, true],
    [{ period: 'custom', startDate: '2026-01-01' }, false],
  ] as const)('%j complete: %s', (params, complete) => {
    expect(seriesParamsComplete(params)).toBe(complete);
  });

  it.each([
    [401, 0, false],
    [403, 0, false],
    [404, 0, false],
    [500, 0, true],
    [500, 2, true],
    [500, 3, false],
    [422, 1, true],
  ])('status %i after %i failures retried: %s', (status, failures, retried) => {
    expect(retrySeries(failures, { status, message: 'x' })).toBe(retried);
  });
});
