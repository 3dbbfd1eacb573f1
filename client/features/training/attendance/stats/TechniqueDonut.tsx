// Attendance by technique tag: period filter, donut and legend; a slice or row pressed stays highlighted.
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DoughnutChart } from '@/core/ui/charts/charts';
import type { Member } from '@/features/training/api/attendanceApi';
import { Segmented } from '@/features/training/attendance/stats/Segmented';
import { byTagQuery } from '@/features/training/attendance/stats/statsQueries';
import type { TagPeriod } from '@/features/training/attendance/stats/statsTypes';
import { techniqueSlices } from '@/features/training/attendance/stats/techniqueShares';

const PERIODS: readonly TagPeriod[] = ['total', 'month', 'week'];

export function TechniqueDonut({ member, userId, academyId, dark }: { member: Member; userId: number; academyId: number; dark: boolean }) {
  const { t } = useTranslation();
  const [period, setPeriod] = useState<TagPeriod>('total');
  const [highlighted, setHighlighted] = useState<number | null>(null);
  const tags = useQuery(byTagQuery(member, userId, academyId, period));
  const slices = techniqueSlices(tags.data ?? [], dark);
  const toggle = (index: number) => setHighlighted((current) => (current === index ? null : index));
  const choose = (value: TagPeriod) => {
    setPeriod(value);
    setHighlighted(null);
  };

  return (
    <section className="as-card" data-testid="stats-technique">
      <h2>{t('stats:attendance.progressByTechnique')}</h2>
      <Segmented
        options={PERIODS.map((value) => ({ value, label: t(`owner:statisticsScreen.periodFilter.${value}`) }))}
        value={period}
        onChange={choose}
        label={t('stats:attendance.progressByTechnique')}
        testId="stats-technique-period"
      />
      {tags.isPending ? (
        <div className="as-skeleton" aria-busy="true" />
      ) : slices.length === 0 ? (
        <p className="as-muted" data-testid="stats-technique-empty">
          {t('owner:statisticsScreen.techniqueDistribution.noData')}
        </p>
      ) : (
        <div className="as-donut">
          <div className="as-donut__chart">
            <DoughnutChart
              height={200}
              label={t('stats:attendance.progressByTechnique')}
              data={{
                labels: slices.map((slice) => slice.name),
                datasets: [
                  {
                    data: slices.map((slice) => slice.count),
                    backgroundColor: slices.map((slice, index) => (highlighted === null || highlighted === index ? slice.color : `${slice.color}55`)),
                    offset: slices.map((_slice, index) => (highlighted === index ? 12 : 0)),
                  },
                ],
              }}
              options={{
                cutout: '60%',
                plugins: { legend: { display: false }, tooltip: { callbacks: { label: (item) => `${slices[item.dataIndex]?.percentage ?? '0.0'}%` } } },
                onClick: (_event, elements) => {
                  const index = elements[0]?.index;
                  if (index !== undefined) toggle(index);
                },
              }}
            />
          </div>
          <ul className="as-legend">
            {slices.map((slice, index) => (
              <li key={slice.name}>
                <button
                  type="button"
                  className={highlighted === index ? 'as-legend__row as-legend__row--on' : 'as-legend__row'}
                  aria-pressed={highlighted === index}
                  onClick={() => toggle(index)}
                  data-testid="stats-technique-row"
                >
                  <span className="as-swatch" style={{ background: slice.color }} />
                  <span className="as-legend__name">{slice.name}</span>
                  <span className="as-muted">{t('owner:statisticsScreen.techniqueDistribution.courseCount', { count: slice.count, percentage: slice.percentage })}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
