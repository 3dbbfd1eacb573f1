import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { ClassHero } from '@/features/training/classes/page/components/ClassHero';
import { PageMessage } from '@/features/training/classes/page/components/PageMessage';
import { occurrenceTimes, readCoursePageParams, scrollTargetOf, type OccurrenceParams } from '@/features/training/classes/page/pageParams';
import { StoredClassPage } from '@/features/training/classes/page/StoredClassPage';
import { useMaterialiseOnce } from '@/features/training/classes/page/useMaterialiseOnce';
import '@/features/training/components/training.css';
import '@/features/training/classes/page/page.css';

const PAGE_PATH = '/course-modal';

/** An occurrence shown from its own parameters while it is being stored. */
function OccurrencePreview({ occurrence, zone, onClose }: { occurrence: OccurrenceParams; zone: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [now] = useState(() => Date.now());
  const times = occurrenceTimes(occurrence, zone, now);
  return (
    <div className="cp-page" data-testid="class-page-occurrence" aria-busy="true">
      <header className="cp-header">
        <IconButton icon="arrow-back" label={t('common:buttons.back')} onClick={onClose} />
        <h1>{occurrence.title || t('classes:courseData.defaultTitle')}</h1>
      </header>
      <ClassHero start={times.start} end={times.end} durationMin={times.duration} zone={zone} canceled={false} professor={null} />
      {occurrence.description !== '' && (
        <section className="cp-card">
          <p>{occurrence.description}</p>
        </section>
      )}
      <Spinner />
    </div>
  );
}

/** The class page (`/course-modal`): a stored class, or an occurrence stored on arrival. */
export function CoursePageScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const activeAcademyId = useActiveAcademyId();
  const zone = useAcademyZone();
  const close = useCloseModal();
  const page = useMemo(() => readCoursePageParams(params, activeAcademyId), [params, activeAcademyId]);
  const scrollTo = scrollTargetOf(params);
  useMaterialiseOnce(page.kind === 'occurrence' ? page : null, scrollTo, close);
  // Escape closes the page, unless one of its sheets (which closes itself) or
  // a screen drawn over it (a picker) is open. Read from the page as it is at
  // the key press, so two quick presses close the sheet, then the page.
  useEscapeKey(() => {
    if (window.location.pathname === PAGE_PATH && !document.querySelector('.ui-sheet')) close();
  });

  if (page.kind === 'invalid') {
    return (
      <PageMessage
        title={t('classes:courseModal.errors.invalidParams.title')}
        message={t('classes:courseModal.errors.invalidParams.message')}
        onBack={close}
        testId="class-page-invalid"
      />
    );
  }
  if (page.kind === 'occurrence') return <OccurrencePreview occurrence={page} zone={zone} onClose={close} />;
  return (
    <StoredClassPage
      key={page.id}
      classId={page.id}
      academyId={page.academyId}
      zone={zone}
      scrollTo={scrollTo}
      onClose={close}
    />
  );
}
