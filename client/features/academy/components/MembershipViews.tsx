import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useActiveAcademy, useUserAcademyStatus } from '@/core/stores/profileSelectors';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { AcademySwitcher } from '@/features/academy/components/AcademySwitcher';
import './academy.css';

interface NoAcademyViewProps {
  title?: string;
  description?: string;
}

/** Shown by the tab screens while no academy is active. */
export function NoAcademyView({ title, description }: NoAcademyViewProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <section className="membership-view" data-testid="no-academy-view">
      <Icon name="school-outline" size={56} color="var(--color-primary)" />
      <h2 className="membership-view__title">{title ?? t('common:noAcademy.title')}</h2>
      <p className="membership-view__text">{description ?? t('common:noAcademy.description')}</p>
      <div className="membership-view__actions">
        <Button onClick={() => navigate('/join-academy')}>{t('common:noAcademy.joinButton')}</Button>
        <Button variant="outline" onClick={() => navigate('/create-academy')}>
          {t('common:noAcademy.createButton')}
        </Button>
      </div>
    </section>
  );
}

/** Shown while the membership in the active academy is pending or blocked. */
export function PendingApprovalView() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const status = useUserAcademyStatus();
  const academy = useActiveAcademy();
  const blocked = status === 'blocked';
  return (
    <section className="membership-view" data-testid={blocked ? 'blocked-view' : 'pending-view'}>
      <div className="membership-view__switcher">
        <AcademySwitcher />
      </div>
      {blocked ? (
        <>
          <Icon name="ban-outline" size={56} color="var(--color-error)" />
          <h2 className="membership-view__title">{t('common:pendingApproval.titleBlocked')}</h2>
          <p className="membership-view__text">{t('common:pendingApproval.descriptionBlocked')}</p>
        </>
      ) : (
        <>
          <Icon name="hourglass-outline" size={56} color="var(--color-primary)" />
          <h2 className="membership-view__title">{t('common:pendingApproval.titlePending')}</h2>
          {academy?.name && (
            <p className="membership-view__academy">
              <span className="membership-view__label">{t('common:pendingApproval.academyLabel')}</span>
              <strong>{academy.name}</strong>
            </p>
          )}
          <p className="membership-view__text">{t('common:pendingApproval.descriptionPending')}</p>
          <p className="membership-view__tip">{t('common:pendingApproval.tip')}</p>
          <Button onClick={() => navigate('/edit-profile')}>{t('common:pendingApproval.profileButton')}</Button>
        </>
      )}
    </section>
  );
}
