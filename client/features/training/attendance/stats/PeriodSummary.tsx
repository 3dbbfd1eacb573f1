// The period tabs and the chosen period's summary.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { formatFigure } from '@/features/training/attendance/stats/numbers';
import { Segmented } from '@/features/training/attendance/stats/Segmented';
import type { AttendanceStatistics, StatsPeriod } from '@/features/training/attendance/stats/statsTypes';

const PERIODS: readonly StatsPeriod[] = ['total', 'month', 'year'];
const PERIOD_LINE: Record<StatsPeriod, string> = { total: 'periodTotal', month: 'periodMonth', year: 'periodYear' };

export function PeriodSummary({ byPeriod }: { byPeriod: Record<StatsPeriod, AttendanceStatistics> }) {
  const { t } = useTranslation();
  const [period, setPeriod] = useState<StatsPeriod>('month');
  const k = (name: string) => `stats:attendance.${name}`;
  const stats = byPeriod[period];
  const small = [
    { value: stats.averagePerWeek, unit: 'coursesPerWeek', testId: 'week' },
    ...(stats.averagePerMonth !== undefined ? [{ value: stats.averagePerMonth, unit: 'coursesPerMonth', testId: 'month' }] : []),
    ...(stats.averagePerYear !== undefined ? [{ value: stats.averagePerYear, unit: 'coursesPerYear', testId: 'year' }] : []),
  ];
  return (
    <section className="as-card" data-testid="stats-summary">
      <h2>{t(k('period'))}</h2>
      <Segmented
        options={PERIODS.map((value) => ({ value, label: t(k(`periods.${value}`)) }))}
        value={period}
        onChange={setPeriod}
        label={t(k('period'))}
        testId="stats-period"
      />
      <h3>{t(k('summary'))}</h3>
      <div className="as-kpi">
        <strong data-testid="stats-classes-attended">{formatFigure(stats.classesAttended)}</strong>
        <span>{t(k('kpi.classesAttended'))}</span>
      </div>
      <p data-testid="stats-mat-time">
        {t(k('kpi.matTime'), { hours: t(k('units.hours'), { count: formatFigure(stats.totalHours) }), period: t(k(`kpi.${PERIOD_LINE[period]}`)) })}
      </p>
      <div className="as-small">
        {small.map((figure) => (
          <div key={figure.unit} data-testid={`stats-average-${figure.testId}`}>
            <strong>{formatFigure(figure.value)}</strong>
            <span className="as-muted">{t(k(`kpi.${figure.unit}`))}</span>
          </div>
        ))}
      </div>
    </section>
  );
}
