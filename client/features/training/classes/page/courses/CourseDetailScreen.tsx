import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { useActiveAcademyId, useUser } from '@/core/stores/profileSelectors';
import { confirmDialog } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useUpdateClass } from '@/features/training/classes/api/classMutations';
import { classQuery } from '@/features/training/classes/api/classQueries';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { fullName, materialsOf, personOf, professorOf, studentsOf } from '@/features/training/classes/page/classPageData';
import { classPermissions } from '@/features/training/classes/page/classPermissions';
import { frenchDate, timeRange } from '@/features/training/classes/page/classPageTexts';
import { PageMessage } from '@/features/training/classes/page/components/PageMessage';
import { courseStart } from '@/features/training/classes/page/courses/coursesByDay';
import '@/features/training/components/training.css';
import '@/features/training/classes/page/page.css';

/** `/courses/{id}`: one class in plain words, with a cancel button for its staff. */
export function CourseDetailScreen() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const close = useCloseModal();
  const { id } = useParams();
  const classId = Number(id) || 0;
  const academyId = useActiveAcademyId();
  const user = useUser();
  const zone = useAcademyZone();
  const loaded = useQuery(classQuery(academyId ?? 0, classId));
  const update = useUpdateClass();
  useEscapeKey(close);

  const record = loaded.data;
  if (loaded.isPending && academyId !== null && classId !== 0) return <div className="cp-page tr-skeleton" aria-hidden="true" />;
  if (!record) {
    return (
      <PageMessage
        title={t('classes:courseModal.errors.notFound.title')}
        message={t('classes:courseModal.errors.notFound.message')}
        onBack={close}
        testId="course-detail-not-found"
      />
    );
  }

  const start = courseStart(record, zone);
  const endText = typeof record.end_time === 'string' ? record.end_time : undefined;
  const duration = typeof record.duration_min === 'number' && record.duration_min > 0 ? record.duration_min : 90;
  const end = start === undefined ? undefined : endText ? (Date.parse(endText) || start + duration * 60_000) : start + duration * 60_000;
  const students = studentsOf(record);
  const professors = [professorOf(record), ...(Array.isArray(record.professors) ? record.professors.slice(1) : []).map((row) => personOf(row as Record<string, unknown>))].filter(
    (person) => person !== null,
  );
  const materials = materialsOf(record);
  const { canEditClass } = classPermissions({ user, activeAcademyId: academyId, record, assistants: [], zone, now: Date.now() });
  const canceled = record.status === 'canceled';

  const cancel = async () => {
    const confirmed = await confirmDialog(t('classes:courseDetail.cancelConfirm.title'), t('classes:courseDetail.cancelConfirm.message'), {
      cancelText: t('common:buttons.back'),
      confirmText: t('classes:courseDetail.actions.cancel'),
      destructive: true,
    });
    if (!confirmed) return;
    try {
      await update.mutateAsync({ classId: record.id, changes: { status: 'canceled' } });
      showToast({ type: 'success', title: t('classes:courseActions.cancel.success') });
    } catch (error) {
      showMutationError(error, { title: t('common:errors.title'), fallback: t('classes:courseActions.cancel.errorMessage') });
    }
  };

  return (
    <div className="cp-page" data-testid="course-detail">
      <header className="cp-header">
        <IconButton icon="arrow-back" label={t('common:buttons.back')} onClick={close} />
        <h1>{record.title || t('classes:courseData.defaultTitle')}</h1>
      </header>
      <section className="cp-card">
        {canceled && <span className="cp-pill cp-pill--canceled">{t('classes:courseModal.hero.canceled')}</span>}
        {start !== undefined && end !== undefined && (
          <>
            <p className="cp-line">
              <Icon name="calendar-outline" size={16} /> {frenchDate(start, zone, true)}
            </p>
            <p className="cp-line">
              <Icon name="time-outline" size={16} /> {timeRange(start, end, zone, i18n.language)}
            </p>
          </>
        )}
        {typeof record.description === 'string' && record.description !== '' && <p>{record.description}</p>}
      </section>
      <section className="cp-card">
        <h2>{t('classes:courseDetail.sections.professors')}</h2>
        {professors.length === 0 ? <p className="tr-muted">{t('classes:courseData.noProfessor')}</p> : professors.map((person) => <p key={person.id}>{fullName(person)}</p>)}
      </section>
      <section className="cp-card">
        <h2>{t('classes:courseModal.students.enrolled', { count: students.length })}</h2>
        {students.map((student) => (
          <p key={student.id}>{fullName(student)}</p>
        ))}
      </section>
      {materials.length > 0 && (
        <section className="cp-card">
          <h2>{t('classes:courseModal.sections.materials', { count: materials.length })}</h2>
          {materials.map((material) => (
            <p key={String(material.id)}>{String(material.title ?? '')}</p>
          ))}
        </section>
      )}
      <div className="tr-actions">
        <Button variant="outline" icon="open-outline" onClick={() => navigate(`/course-modal?id=${record.id}&academyId=${record.academy_id ?? academyId ?? ''}`)} data-testid="course-detail-open-page">
          {t('classes:courseDetail.actions.openPage')}
        </Button>
        {canEditClass && !canceled && (
          <Button variant="destructive" loading={update.isPending} onClick={() => void cancel()} data-testid="course-detail-cancel">
            {t('classes:courseDetail.actions.cancel')}
          </Button>
        )}
      </div>
    </div>
  );
}
