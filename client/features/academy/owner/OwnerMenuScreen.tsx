import { useTranslation } from 'react-i18next';
import { useActiveAcademyId, useIsUserPendingOrBlocked } from '@/core/stores/profileSelectors';
import { Icon } from '@/core/ui/Icon';
import { PendingApprovalView } from '@/features/academy/components/MembershipViews';
import { OwnerMenu } from '@/features/academy/owner/OwnerMenu';
import './ownerMenu.css';

/** Without an active academy there is nothing to manage: a status card says so. */
function NoAcademyCard() {
  const { t } = useTranslation();
  return (
    <div className="owner-menu__card owner-menu__status" data-testid="owner-no-academy">
      <div className="owner-menu__status-row">
        <Icon name="business-outline" size={22} color="var(--color-text-secondary)" />
        <span className="owner-menu__texts">
          <span className="owner-menu__description">{t('owner:empty.noAcademy.label')}</span>
          <span className="owner-menu__title">{t('owner:empty.noAcademy.status')}</span>
        </span>
      </div>
      <p className="owner-menu__description">{t('owner:empty.noAcademy.message')}</p>
    </div>
  );
}

/** The management tab: the menu of the academy's administration screens. */
export function OwnerMenuScreen() {
  const { t } = useTranslation();
  const academyId = useActiveAcademyId();
  const pendingOrBlocked = useIsUserPendingOrBlocked();
  if (academyId !== null && pendingOrBlocked) return <PendingApprovalView />;
  return (
    <div className="owner-menu__screen" data-testid="owner-menu-screen">
      <h1 className="owner-menu__heading">{t('owner:header.title')}</h1>
      {academyId === null ? <NoAcademyCard /> : <OwnerMenu />}
    </div>
  );
}
