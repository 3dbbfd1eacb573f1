// A member's attendance figures: streaks, weekly and monthly charts, techniques and the period summary.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams, useSearchParams } from 'react-router';
import { isApiError } from '@/core/api/apiError';
import { useActiveAcademyId, useUser } from '@/core/stores/profileSelectors';
import { useTheme } from '@/core/theme/ThemeProvider';
import { IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { combineMonthly, combineWeekly } from '@/features/training/attendance/stats/combineSeries';
import { PeriodSummary } from '@/features/training/attendance/stats/PeriodSummary';
import { SeriesChart } from '@/features/training/attendance/stats/SeriesChart';
import { memberOf, useAllStatistics, useTwoYearSeries } from '@/features/training/attendance/stats/statsQueries';
import { StreaksCard } from '@/features/training/attendance/stats/StreaksCard';
import { computeStreaks } from '@/features/training/attendance/stats/streaks';
import { TechniqueDonut } from '@/features/training/attendance/stats/TechniqueDonut';
import { DARK_PALETTE, LIGHT_PALETTE } from '@/features/training/attendance/stats/techniqueShares';
import './stats.css';

const positive = (text: string | null | undefined) => {
  const value = Number(text);
  return Number.isInteger(value) && value > 0 ? value : 0;
};

export function AttendanceStatsScreen() {
  const { t } = useTranslation();
  const { id } = useParams();
  const [params] = useSearchParams();
  const close = useCloseModal();
  useEscapeKey(close);
  const user = useUser();
  const activeAcademyId = useActiveAcademyId();
  const { isDark } = useTheme();
  const userId = positive(id);
  const academyId = positive(params.get('academyId')) || activeAcademyId || 0;
  const member = memberOf(userId, user?.id);
  const today = new Date();
  const year = today.getUTCFullYear();
  const statistics = useAllStatistics(member, userId > 0 ? academyId : 0);
  const series = useTwoYearSeries(member, userId > 0 ? academyId : 0, today);

  const name = params.get('name')?.trim();
  const title = member === 'me' ? t('stats:attendance.myStats') : t('stats:attendance.userStats', { userName: name || t('stats:attendance.userFallback') });
  const screen = (body: ReactNode, testId: string) => (
    <div className="as-screen" data-testid={testId}>
      <header className="as-header">
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} data-testid="stats-close" />
        <h1>{title}</h1>
      </header>
      {body}
    </div>
  );

  if (userId === 0 || statistics.some((query) => isApiError(query.error) && query.error.status === 404)) {
    return screen(<p className="as-centered">{t('stats:attendance.userNotFound')}</p>, 'stats-not-found');
  }
  if (academyId === 0 || statistics.some((query) => query.isError)) {
    return screen(<p className="as-centered as-error">{t('stats:attendance.error')}</p>, 'stats-error');
  }
  const [total, month, yearly] = statistics.map((query) => query.data);
  if (!total || !month || !yearly) {
    return screen(<div className="as-skeleton as-skeleton--tall" aria-busy="true" />, 'stats-loading');
  }

  const weekly = combineWeekly(series.weeklyPrevious.data, series.weeklyCurrent.data);
  const monthly = combineMonthly(series.monthlyPrevious.data, series.monthlyCurrent.data);
  const seriesLoading = [series.weeklyPrevious, series.weeklyCurrent, series.monthlyPrevious, series.monthlyCurrent].some((query) => query.isPending);
  const accent = (isDark ? DARK_PALETTE : LIGHT_PALETTE)[0];
  const years = `${year - 1}-${year}`;

  return screen(
    <>
      {seriesLoading ? (
        <div className="as-skeleton as-skeleton--tall" aria-busy="true" />
      ) : (
        <>
          <StreaksCard streaks={computeStreaks(weekly.points)} />
          <SeriesChart kind="weekly" title={t('stats:attendance.classesByWeekIn', { year: years })} points={weekly.points} summary={weekly.summary} color={accent} />
          <SeriesChart kind="monthly" title={t('stats:attendance.classesByMonthIn', { year: years })} points={monthly.points} summary={monthly.summary} color={accent} />
        </>
      )}
      <TechniqueDonut member={member} userId={userId} academyId={academyId} dark={isDark} />
      <PeriodSummary byPeriod={{ total, month, year: yearly }} />
    </>,
    'stats-screen',
  );
}
