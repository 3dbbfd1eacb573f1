// What the attendance figures routes answer.

export type StatsPeriod = 'total' | 'month' | 'year';
export type TagPeriod = 'total' | 'month' | 'week';

export interface AttendanceStatistics {
  period: StatsPeriod;
  classesAttended: number;
  totalMinutes: number;
  totalHours: number;
  averagePerWeek: number;
  averagePerMonth?: number;
  averagePerYear?: number;
  weeksActive: number;
  classesThisMonth: number;
  minutesThisMonth: number;
  averageHoursPerWeek: number;
}

interface PointCounts {
  date: string;
  year: number;
  label?: string;
  classesAttended: number;
  minutesAttended: number;
  hoursAttended: number;
}

export interface WeeklyPoint extends PointCounts {
  weekNumber: number;
}

export interface MonthlyPoint extends PointCounts {
  month: number;
  weeksInPeriod: number;
}

interface SummaryTotals {
  totalClasses: number;
  totalMinutes: number;
  totalHours: number;
  averagePerWeek: number;
  averageMinutesPerWeek: number;
  averageHoursPerWeek: number;
}

export interface WeeklySummary extends SummaryTotals {
  totalWeeks: number;
}

export interface MonthlySummary extends SummaryTotals {
  averagePerMonth: number;
  averageMinutesPerMonth: number;
  averageHoursPerMonth: number;
  totalMonths: number;
}

export interface Series<TPoint, TSummary> {
  dataPoints: TPoint[];
  summary: TSummary;
}

export type WeeklySeries = Series<WeeklyPoint, WeeklySummary>;
export type MonthlySeries = Series<MonthlyPoint, MonthlySummary>;

/** The parameters of a series; a series is asked for only once they are complete. */
export interface SeriesParams {
  period: 'year' | 'month' | 'custom';
  year?: number;
  month?: number;
  startDate?: string;
  endDate?: string;
}

export interface TagCount {
  tagName: string;
  classesAttended: number;
}
