import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { confirmDialog, presentAlert } from '@/core/ui/alertStore';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { showMutationError } from '@/core/ui/mutationError';
import { useCancelClass, useReactivateClass } from '@/features/training/classes/api/classMutations';
import { useClass, useClassRatingAverage } from '@/features/training/classes/api/classQueries';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { classTimes, clockAt, longDate } from '@/features/training/classes/owner/classDisplay';
import { useMemberSummaries } from '@/features/training/classes/owner/memberNames';
import { OwnerScreenHeader, useBackInOwnerArea } from '@/features/training/classes/owner/OwnerScreenHeader';
import '@/features/training/components/training.css';
import './ownerClasses.css';

/** A message and the way back, for a class that cannot be shown. */
function Unavailable({ message, testId }: { message: string; testId: string }) {
  const { t } = useTranslation();
  const back = useBackInOwnerArea();
  return (
    <div className="tr-screen">
      <div className="oc-empty" data-testid={testId}>
        <Icon name="alert-circle-outline" size={48} color="var(--color-error)" />
        <h2>{message}</h2>
        <Button variant="outline" onClick={back}>
          {t('common:buttons.back')}
        </Button>
      </div>
    </div>
  );
}

/** One stored class as its owner sees it, with cancel and reactivate. */
export function OwnerClassDetailScreen() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const { id } = useParams();
  const classId = Number(id) || 0;
  const academyId = useActiveAcademyId();
  const zone = useAcademyZone();
  const loaded = useClass(academyId ?? 0, classId);
  const ratings = useClassRatingAverage(classId);
  const members = useMemberSummaries(academyId);
  const cancel = useCancelClass();
  const reactivate = useReactivateClass();
  const back = useBackInOwnerArea();

  const record = loaded.data;
  if (loaded.isLoading) return <div className="tr-screen tr-skeleton" aria-hidden="true" />;
  if (!record || classId === 0) return <Unavailable message={t('owner:classDetail.error.notFound')} testId="class-detail-not-found" />;
  const times = classTimes(record, zone);
  if (!times) return <Unavailable message={t('owner:classDetail.error.invalidDate')} testId="class-detail-invalid-date" />;

  const canceled = record.status === 'canceled';
  const professor = typeof record.professor_id === 'number' ? members.data?.get(record.professor_id) : undefined;
  const busy = cancel.isPending || reactivate.isPending;
  const ok = (message: string) => presentAlert(t('common:success.title'), message, [{ text: t('common:buttons.ok'), onPress: back }]);

  const cancelClass = async () => {
    const confirmed = await confirmDialog(t('owner:classDetail.cancel.title'), t('owner:classDetail.cancel.message'), {
      cancelText: t('common:buttons.cancel'),
      confirmText: t('common:buttons.confirm'),
      destructive: true,
    });
    if (!confirmed || academyId === null) return;
    try {
      await cancel.mutateAsync({ academyId, classId, reason: t('owner:classDetail.cancel.reason') });
      ok(t('owner:classDetail.cancel.success'));
    } catch (error) {
      showMutationError(error, { title: t('common:errors.title'), fallback: t('owner:classDetail.cancel.error'), as: 'alert' });
    }
  };

  const reactivateClass = async () => {
    if (academyId === null) return;
    try {
      await reactivate.mutateAsync({ academyId, classId });
      ok(t('owner:classDetail.reactivate.success'));
    } catch (error) {
      showMutationError(error, { title: t('common:errors.title'), fallback: t('owner:classDetail.reactivate.error'), as: 'alert' });
    }
  };

  const ratingCount = ratings.data?.count ?? 0;
  return (
    <div className="tr-screen" data-testid="owner-class-detail">
      {canceled && (
        <div className="oc-banner oc-banner--canceled" data-testid="class-banner-canceled">
          {t('owner:classDetail.status.canceled')}
        </div>
      )}
      {record.status === 'moved' && (
        <div className="oc-banner oc-banner--moved" data-testid="class-banner-moved">
          {t('owner:classDetail.status.moved')}
        </div>
      )}
      <OwnerScreenHeader title={record.title} />
      <section className="oc-section">
        <p className="oc-line" data-testid="class-detail-date">
          <Icon name="calendar-outline" size={16} />
          {longDate(times.start, zone, i18n.language)}
        </p>
        <p className="oc-line" data-testid="class-detail-time">
          <Icon name="time-outline" size={16} />
          {t('owner:classDetail.timeRange', { start: clockAt(times.start, zone), end: clockAt(times.end, zone), duration: times.duration })}
        </p>
        <p className="oc-line">
          <Icon name="people-outline" size={16} />
          {t('owner:ownerClassCard.enrolled', { count: typeof record.participants_count === 'number' ? record.participants_count : 0 })}
        </p>
      </section>
      {typeof record.description === 'string' && record.description !== '' && (
        <section className="oc-section">
          <h2>{t('owner:classDetail.sections.description')}</h2>
          <p>{record.description}</p>
        </section>
      )}
      {professor && (
        <section className="oc-section">
          <h2>{t('owner:classDetail.sections.professor')}</h2>
          <p className="oc-line">
            <Icon name="person-outline" size={16} />
            {professor.name}
            {professor.email && <span className="tr-muted">{professor.email}</span>}
          </p>
        </section>
      )}
      {ratingCount > 0 && (
        <section className="oc-section" data-testid="class-detail-ratings">
          <h2>{t('owner:classDetail.sections.ratings', { count: ratingCount })}</h2>
          <p className="oc-line">
            <Icon name="star" size={16} color="var(--color-warning)" />
            {(ratings.data?.average ?? 0).toFixed(1)}
          </p>
        </section>
      )}
      <div className="oc-buttons">
        <Button variant="outline" icon="create-outline" onClick={() => navigate(`/owner/classes/${classId}/edit`)} data-testid="class-detail-edit">
          {t('owner:classDetail.buttons.edit')}
        </Button>
        {canceled ? (
          <Button icon="refresh" loading={busy} onClick={() => void reactivateClass()} data-testid="class-detail-reactivate">
            {t('owner:classDetail.buttons.reactivate')}
          </Button>
        ) : (
          <Button variant="destructive" icon="close-circle-outline" loading={busy} onClick={() => void cancelClass()} data-testid="class-detail-cancel">
            {t('owner:classDetail.buttons.cancel')}
          </Button>
        )}
      </div>
    </div>
  );
}
