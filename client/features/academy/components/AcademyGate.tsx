import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { useActiveAcademy, useActiveAcademyId, useIsUserPendingOrBlocked } from '@/core/stores/profileSelectors';
import { AcademySwitcher } from '@/features/academy/components/AcademySwitcher';
import { NoAcademyView, PendingApprovalView } from '@/features/academy/components/MembershipViews';

/**
 * What the main tabs show before their own content: the no-academy view
 * without an active academy, the pending view while not admitted.
 */
export function AcademyGate({ children }: { children: ReactNode }) {
  const activeAcademyId = useActiveAcademyId();
  const pendingOrBlocked = useIsUserPendingOrBlocked();
  if (activeAcademyId === null) return <NoAcademyView />;
  if (pendingOrBlocked) return <PendingApprovalView />;
  return <>{children}</>;
}

/** The schedule tab's frame until the schedule itself lands: the academy header. */
export function AcademyHomeScreen() {
  const { t } = useTranslation();
  const mode = useLayoutMode();
  const academy = useActiveAcademy();
  return (
    <AcademyGate>
      <section className="membership-view" data-testid="academy-home">
        {mode === 'mobile' && <AcademySwitcher />}
        <h1 className="membership-view__title" data-testid="academy-home-name">
          {academy?.name ?? t('academy:switcher.placeholder')}
        </h1>
      </section>
    </AcademyGate>
  );
}
