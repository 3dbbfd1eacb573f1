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

/**
 * The schedule tab's frame: the gate, then the academy's name headed by the
 * switcher on narrow windows, then the tab's content (the shell passes it in).
 */
export function AcademyHomeFrame({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const mode = useLayoutMode();
  const academy = useActiveAcademy();
  return (
    <AcademyGate>
      <section className="schedule-home-frame" data-testid="academy-home">
        {mode === 'mobile' && <AcademySwitcher />}
        <h1 className="schedule-home-frame__title" data-testid="academy-home-name">
          {academy?.name ?? t('academy:switcher.placeholder')}
        </h1>
        {children}
      </section>
    </AcademyGate>
  );
}
