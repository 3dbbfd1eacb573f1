// The previous and the current year's series shown as one.
import { roundOne } from '@/features/training/attendance/stats/numbers';
import type { MonthlyPoint, MonthlySeries, MonthlySummary, WeeklyPoint, WeeklySeries, WeeklySummary } from '@/features/training/attendance/stats/statsTypes';

const perUnit = (total: number, count: number) => (count > 0 ? roundOne(total / count) : 0);

export function combineWeekly(previous: WeeklySeries | undefined, current: WeeklySeries | undefined): { points: WeeklyPoint[]; summary: WeeklySummary } {
  const points = [...(previous?.dataPoints ?? []), ...(current?.dataPoints ?? [])];
  const totalClasses = (previous?.summary.totalClasses ?? 0) + (current?.summary.totalClasses ?? 0);
  const totalMinutes = (previous?.summary.totalMinutes ?? 0) + (current?.summary.totalMinutes ?? 0);
  const totalHours = roundOne(totalMinutes / 60);
  const totalWeeks = (previous?.summary.totalWeeks ?? 0) + (current?.summary.totalWeeks ?? 0);
  return {
    points,
    summary: {
      totalClasses,
      totalMinutes,
      totalHours,
      totalWeeks,
      averagePerWeek: perUnit(totalClasses, totalWeeks),
      averageMinutesPerWeek: perUnit(totalMinutes, totalWeeks),
      averageHoursPerWeek: perUnit(totalHours, totalWeeks),
    },
  };
}

export function combineMonthly(previous: MonthlySeries | undefined, current: MonthlySeries | undefined): { points: MonthlyPoint[]; summary: MonthlySummary } {
  const points = [...(previous?.dataPoints ?? []), ...(current?.dataPoints ?? [])];
  const totalClasses = (previous?.summary.totalClasses ?? 0) + (current?.summary.totalClasses ?? 0);
  const totalMinutes = (previous?.summary.totalMinutes ?? 0) + (current?.summary.totalMinutes ?? 0);
  const totalHours = roundOne(totalMinutes / 60);
  // Per-week figures come from one year: the current one when it answered.
  const weekly = current?.summary ?? previous?.summary;
  const months = Math.max(1, points.length);
  return {
    points,
    summary: {
      totalClasses,
      totalMinutes,
      totalHours,
      totalMonths: points.length,
      averagePerWeek: weekly?.averagePerWeek ?? 0,
      averageMinutesPerWeek: weekly?.averageMinutesPerWeek ?? 0,
      averageHoursPerWeek: weekly?.averageHoursPerWeek ?? 0,
      averagePerMonth: roundOne(totalClasses / months),
      averageMinutesPerMonth: roundOne(totalMinutes / months),
      averageHoursPerMonth: roundOne(totalHours / months),
    },
  };
}
