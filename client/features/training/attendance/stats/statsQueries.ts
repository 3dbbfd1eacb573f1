// The query cache entries of a member's attendance figures.
import { useQueries, useQuery } from '@tanstack/react-query';
import { isApiError } from '@/core/api/apiError';
import { attendanceApi, type Member } from '@/features/training/api/attendanceApi';
import type { SeriesParams, StatsPeriod, TagPeriod } from '@/features/training/attendance/stats/statsTypes';
import { isoWeekYear } from '@/features/training/attendance/stats/streaks';

const MINUTE = 60_000;
const SERIES_RETRIES = 3;

export const statsKeys = {
  statistics: (member: Member, academyId: number, period: StatsPeriod) =>
    member === 'me' ? (['my-attendance', academyId, period] as const) : (['user-attendance', member, academyId, period] as const),
  weekly: (member: Member, academyId: number, params: SeriesParams) =>
    member === 'me' ? (['my-weekly-timeseries', academyId, params] as const) : (['user-weekly-timeseries', academyId, member, params] as const),
  monthly: (member: Member, academyId: number, params: SeriesParams) =>
    member === 'me' ? (['my-monthly-timeseries', academyId, params] as const) : (['user-monthly-timeseries', academyId, member, params] as const),
  byTag: (userId: number, academyId: number, period: TagPeriod) => ['user-attendance-by-tag', userId, academyId, period] as const,
};

/** Whose figures to ask for: the "my" routes for oneself. */
export const memberOf = (userId: number, signedInId: number | undefined): Member => (signedInId !== undefined && userId === signedInId ? 'me' : userId);

/** Refusals and an unknown member will not change on a retry; anything else is tried up to three more times. */
export function retrySeries(failures: number, error: unknown): boolean {
  if (isApiError(error) && [401, 403, 404].includes(error.status)) return false;
  return failures < SERIES_RETRIES;
}

/** Whether a series' parameters name a whole period. */
export function seriesParamsComplete(params: SeriesParams): boolean {
  const whole = (value: number | undefined) => typeof value === 'number' && Number.isInteger(value);
  if (params.period === 'year') return whole(params.year);
  if (params.period === 'month') return whole(params.year) && whole(params.month);
  return Boolean(params.startDate && params.endDate);
}

export const statisticsQuery = (member: Member, academyId: number, period: StatsPeriod) => ({
  queryKey: statsKeys.statistics(member, academyId, period),
  queryFn: () => attendanceApi.statistics(member, academyId, period),
  enabled: academyId > 0,
  staleTime: 10 * MINUTE,
  gcTime: 30 * MINUTE,
});

export const weeklySeriesQuery = (member: Member, academyId: number, params: SeriesParams) => ({
  queryKey: statsKeys.weekly(member, academyId, params),
  queryFn: () => attendanceApi.weeklySeries(member, academyId, params),
  enabled: academyId > 0 && seriesParamsComplete(params),
  staleTime: 5 * MINUTE,
  retry: retrySeries,
});

export const monthlySeriesQuery = (member: Member, academyId: number, params: SeriesParams) => ({
  queryKey: statsKeys.monthly(member, academyId, params),
  queryFn: () => attendanceApi.monthlySeries(member, academyId, params),
  enabled: academyId > 0 && seriesParamsComplete(params),
  staleTime: 5 * MINUTE,
  retry: retrySeries,
});

export const byTagQuery = (member: Member, userId: number, academyId: number, period: TagPeriod) => ({
  queryKey: statsKeys.byTag(userId, academyId, period),
  queryFn: () => attendanceApi.byTag(member, academyId, period),
  enabled: academyId > 0,
  staleTime: 10 * MINUTE,
  gcTime: 30 * MINUTE,
});

const STATS_PERIODS: readonly StatsPeriod[] = ['total', 'month', 'year'];

/** The three periods' statistics, asked for together. */
export function useAllStatistics(member: Member, academyId: number) {
  return useQueries({ queries: STATS_PERIODS.map((period) => statisticsQuery(member, academyId, period)) });
}

/**
 * The weekly and monthly series of the previous and the current year. Weekly
 * series are by ISO week-year, so around New Year the current week can belong
 * to the other year than today's calendar year.
 */
export function useTwoYearSeries(member: Member, academyId: number, today: Date) {
  const weekYear = isoWeekYear(today);
  const year = today.getUTCFullYear();
  return {
    weeklyPrevious: useQuery(weeklySeriesQuery(member, academyId, { period: 'year', year: weekYear - 1 })),
    weeklyCurrent: useQuery(weeklySeriesQuery(member, academyId, { period: 'year', year: weekYear })),
    monthlyPrevious: useQuery(monthlySeriesQuery(member, academyId, { period: 'year', year: year - 1 })),
    monthlyCurrent: useQuery(monthlySeriesQuery(member, academyId, { period: 'year', year })),
  };
}
