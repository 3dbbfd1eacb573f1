import { useEffect, useRef } from 'react';
import { Navigate, useLocation } from 'react-router';
import { appGroupDecision } from '@/core/shell/guards';
import {
  contentMaxWidthFor,
  sidebarWidthFor,
  useLayoutMode,
} from '@/core/layout/layoutMode';
import { hasScreen } from '@/core/routing/screenRegistry';
import { isFullWidthPath } from '@/core/shell/routeTable';
import { ScreenOutlet } from '@/core/shell/ScreenFallback';
import { Sidebar } from '@/core/shell/Sidebar';
import { useSidebarStore } from '@/core/layout/sidebarState';
import { installWheelForwarding } from '@/core/shell/wheelForwarding';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useAuth } from '@/core/auth/authContext';

/** The signed-in area: its guard, then the navigation that fits the window. */
export function AppLayout() {
  const { isInitializing, isAuthenticated } = useAuth();
  const hasEverLoggedIn = useOnboardingStore((state) => state.hasEverLoggedIn);
  const decision = appGroupDecision(
    { isInitializing, isAuthenticated, hasEverLoggedIn },
    hasScreen('/onboarding-signup'),
  );
  if (decision.kind === 'redirect') return <Navigate to={decision.to} replace />;
  return <ResponsiveNavigation />;
}

function ResponsiveNavigation() {
  const mode = useLayoutMode();
  const collapsed = useSidebarStore((state) => state.collapsed);
  const { pathname } = useLocation();
  const contentRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    useSidebarStore.getState().load();
  }, []);

  useEffect(() => {
    if (mode === 'mobile' || !contentRef.current) return;
    return installWheelForwarding(contentRef.current);
  }, [mode]);

  if (mode === 'mobile') {
    return (
      <div className="shell-mobile" data-layout-mode="mobile">
        <ScreenOutlet />
      </div>
    );
  }
  const sidebarWidth = sidebarWidthFor(mode, collapsed);
  const maxWidth = isFullWidthPath(pathname) ? null : contentMaxWidthFor(mode);
  return (
    <div className="shell-wide" data-layout-mode={mode}>
      <Sidebar mode={mode} width={sidebarWidth} />
      <div ref={contentRef} className="shell-content" style={{ paddingLeft: sidebarWidth }} data-testid="shell-content">
        <div className="shell-content__inner" style={maxWidth ? { maxWidth } : undefined}>
          <ScreenOutlet />
        </div>
      </div>
    </div>
  );
}
