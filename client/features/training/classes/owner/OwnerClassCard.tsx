import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { Icon } from '@/core/ui/Icon';
import { cardDate, classTimes, clockAt } from '@/features/training/classes/owner/classDisplay';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';

/** A stored class: its date and times in the academy's zone, bookings and materials; it opens the class. */
export function OwnerClassCard({ record, zone }: { record: ClassRecord; zone: string }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const times = classTimes(record, zone);
  const date = times ? cardDate(times.start, zone, i18n.language) : undefined;
  const materials = Array.isArray(record.materials) ? record.materials.length : undefined;
  const enrolled = typeof record.participants_count === 'number' ? record.participants_count : 0;
  return (
    <button type="button" className="oc-card oc-card__open oc-class-card" onClick={() => navigate(`/owner/classes/${record.id}`)} data-testid={`class-card-${record.id}`}>
      <span className="tr-row" style={{ width: '100%' }}>
        {date && (
          <span className="oc-class-date">
            <span className="tr-muted">{date.weekday}</span>
            <strong>{date.day}</strong>
            <span className="tr-muted">{date.month}</span>
          </span>
        )}
        <span className="oc-card__open" style={{ cursor: 'inherit' }}>
          <strong>{record.title}</strong>
          {times && (
            <span className="oc-line">
              <Icon name="time-outline" size={16} />
              {clockAt(times.start, zone)} - {clockAt(times.end, zone)}
            </span>
          )}
          <span className="oc-line">
            <Icon name="people-outline" size={16} />
            {t('owner:ownerClassCard.enrolled', { count: enrolled })}
            {materials !== undefined && (
              <>
                {' · '}
                {t('owner:ownerClassCard.material', { count: materials })}
              </>
            )}
          </span>
        </span>
        {record.status === 'canceled' && <span className="oc-pill oc-pill--error">{t('owner:ownerClassCard.canceled')}</span>}
        <Icon name="chevron-forward" size={18} />
      </span>
    </button>
  );
}
