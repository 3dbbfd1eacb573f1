import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { Spinner } from '@/core/ui/Spinner';
import { usePathAnalytics } from '@/features/training/api/pathHooks';
import { useAllCachedGrades, useGraduatableSports } from '@/features/training/api/referenceHooks';
import type { BeltAnalytics } from '@/features/training/api/types';
import { getBeltColorLabel } from '@/features/training/belts/beltColors';
import { BeltDot } from '@/features/training/components/BeltDot';
import { SportBadge } from '@/features/training/components/SportBadge';
import { describeDuration } from '@/features/training/paths/pathFigures';
import '@/features/training/components/training.css';

export function GraduationAnalyticsScreen() {
  const { t } = useTranslation();
  const academyId = useActiveAcademyId();
  const { sports } = useGraduatableSports();
  const [chosen, setChosen] = useState<number | null>(null);
  const sportId = chosen ?? sports[0]?.id ?? null;
  const analytics = usePathAnalytics(academyId, sportId);
  const belts = analytics.data?.belts ?? [];

  return (
    <div className="tr-screen" data-testid="path-analytics">
      <header className="tr-header">
        <h1>{t('owner:graduationPaths.analyticsTitle')}</h1>
      </header>
      <div className="tr-chips">
        {sports.map((sport) => (
          <SportBadge key={sport.id} sport={sport} selected={sport.id === sportId} onPress={setChosen} />
        ))}
      </div>
      {analytics.isLoading ? (
        <Spinner size={28} />
      ) : belts.length === 0 ? (
        <p className="tr-muted">{t('owner:graduationPaths.empty')}</p>
      ) : (
        belts.map((belt, index) => <BeltRow key={index} belt={belt} />)
      )}
    </div>
  );
}

function BeltRow({ belt }: { belt: BeltAnalytics }) {
  const { t } = useTranslation();
  const grades = useAllCachedGrades();
  const grade = typeof belt.grade === 'object' && belt.grade !== null ? belt.grade : null;
  const code = grade?.code ?? String(belt.grade);
  const label = grade?.name ?? getBeltColorLabel(code, grades, t);
  const duration = (days: number) => {
    const text = describeDuration(days);
    switch (text.kind) {
      case 'none':
        return '-';
      case 'yearsMonths':
        return t('owner:graduationPaths.yearsMonths', { years: text.years, months: text.months });
      case 'months':
        return t('owner:graduationPaths.months', { months: text.months });
      case 'days':
        return t('owner:graduationPaths.days', { days: text.days });
    }
  };
  return (
    <section className="tr-card" data-testid="analytics-belt">
      <div className="tr-row">
        <BeltDot code={code} colors={grade ? { primary: grade.primaryColor, secondary: grade.secondaryColor ?? undefined } : undefined} />
        <strong style={{ flex: 1 }}>{label}</strong>
        <span className="tr-muted">{t('owner:graduationPaths.studentCount', { count: belt.studentCount })}</span>
      </div>
      <dl className="tr-row" style={{ justifyContent: 'space-between', flexWrap: 'wrap' }}>
        {(
          [
            ['owner:graduationPaths.avgTime', belt.avgDays],
            ['owner:graduationPaths.medianTime', belt.medianDays],
            ['owner:graduationPaths.minTime', belt.minDays],
            ['owner:graduationPaths.maxTime', belt.maxDays],
          ] as const
        ).map(([key, days]) => (
          <div key={key}>
            <dt className="tr-muted">{t(key)}</dt>
            <dd style={{ margin: 0 }}>{duration(days)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
