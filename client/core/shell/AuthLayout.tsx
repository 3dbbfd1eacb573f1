import { Navigate, useLocation } from 'react-router';
import { authGroupDecision } from '@/core/shell/guards';
import { ScreenOutlet } from '@/core/shell/ScreenFallback';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useAuth } from '@/core/auth/authContext';

/** The sign-in area: hidden while the session is restored, closed to signed-in users. */
export function AuthLayout() {
  const { pathname } = useLocation();
  const { isInitializing, isAuthenticated } = useAuth();
  const hasEverLoggedIn = useOnboardingStore((state) => state.hasEverLoggedIn);
  const decision = authGroupDecision(pathname, { isInitializing, isAuthenticated, hasEverLoggedIn });
  if (decision.kind === 'wait') return null;
  if (decision.kind === 'redirect') return <Navigate to={decision.to} replace />;
  return <ScreenOutlet />;
}
