import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { Icon } from '@/core/ui/Icon';
import { useOwnerClasses } from '@/features/training/classes/api/classQueries';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { ClassFiltersBar } from '@/features/training/classes/owner/ClassFiltersBar';
import { filterClasses, sortClasses } from '@/features/training/classes/owner/classFilters';
import { OwnerClassCard } from '@/features/training/classes/owner/OwnerClassCard';
import { narrowsBySearchOrStatus, useOwnerClassesStore } from '@/features/training/classes/owner/ownerClassesStore';
import { OwnerScreenHeader } from '@/features/training/classes/owner/OwnerScreenHeader';
import '@/features/training/components/training.css';
import './ownerClasses.css';

/** The academy's stored classes, filtered and ordered by the owner's choices. */
export function CreatedClassesScreen() {
  const { t } = useTranslation();
  const academyId = useActiveAcademyId();
  const zone = useAcademyZone();
  const classes = useOwnerClasses(academyId);
  const filters = useOwnerClassesStore((state) => state.filters);
  const sortBy = useOwnerClassesStore((state) => state.sortBy);
  const shown = useMemo(() => sortClasses(filterClasses(classes.data ?? [], filters, zone), sortBy, zone), [classes.data, filters, sortBy, zone]);

  // Back to the top of the list whenever the filters or the order change.
  const top = useRef<HTMLDivElement>(null);
  const firstRender = useRef(true);
  useEffect(() => {
    if (firstRender.current) {
      firstRender.current = false;
      return;
    }
    top.current?.scrollIntoView({ block: 'start' });
  }, [filters, sortBy]);

  const narrowed = narrowsBySearchOrStatus(filters);
  return (
    <div className="tr-screen" data-testid="created-classes" ref={top}>
      <OwnerScreenHeader title={t('owner:createdClasses.title')} />
      <ClassFiltersBar />
      {classes.isLoading ? (
        Array.from({ length: 4 }, (_, index) => <div key={index} className="tr-skeleton" aria-hidden="true" />)
      ) : shown.length === 0 ? (
        <div className="oc-empty" data-testid="created-classes-empty">
          <Icon name={narrowed ? 'funnel-outline' : 'calendar-outline'} size={48} color="var(--color-primary)" />
          <h2>{narrowed ? t('owner:createdClasses.noFilters') : t('owner:createdClasses.noClasses')}</h2>
          <p className="tr-muted">{narrowed ? t('owner:createdClasses.tryFilters') : t('owner:createdClasses.createHint')}</p>
        </div>
      ) : (
        shown.map((record) => <OwnerClassCard key={record.id} record={record} zone={zone} />)
      )}
    </div>
  );
}
