import { useTranslation } from 'react-i18next';
import type { Streaks } from '@/features/training/attendance/stats/streaks';

export function StreaksCard({ streaks }: { streaks: Streaks }) {
  const { t } = useTranslation();
  return (
    <section className="as-card as-streaks" data-testid="stats-streaks">
      <div data-testid="stats-streak-current">
        <span className="as-muted">{t('stats:attendance.streaks.current')}</span>
        <strong>{t('stats:attendance.streaks.weeks', { count: streaks.current })}</strong>
      </div>
      <div data-testid="stats-streak-best">
        <span className="as-muted">{t('stats:attendance.streaks.best')}</span>
        <strong>{t('stats:attendance.streaks.weeks', { count: streaks.best })}</strong>
      </div>
    </section>
  );
}
