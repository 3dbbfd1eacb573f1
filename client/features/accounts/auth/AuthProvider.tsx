import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { AuthContext, type AuthContextValue } from '@/core/auth/authContext';
import { reloadCurrentUser } from '@/core/auth/currentUser';
import { selectIsRestoringSession, useAuthStore } from '@/core/stores/authStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { ScreenPlaceholder } from '@/core/ui/ScreenPlaceholder';
import { login as signIn, logout, refreshToken } from '@/features/accounts/auth/authOperations';
import { initializeAuth, refreshUserOnReturn } from '@/features/accounts/auth/authStartup';

/** Provided once at the root, inside the router. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const user = useProfileStore((state) => state.user);
  const isLoading = useAuthStore((state) => state.isLoading);
  const isInitializing = useAuthStore((state) => state.isInitializing);
  const isHydrated = useAuthStore((state) => state.isHydrated);
  const isLoggingOut = useAuthStore((state) => state.isLoggingOut);
  const hasToken = useAuthStore((state) => state.token !== null);
  const isRestoringSession = useAuthStore(selectIsRestoringSession);
  const started = useRef(false);
  const navigate = useNavigate();

  const login = useCallback(
    async (email: string, password: string) => {
      const outcome = await signIn(email, password);
      if (outcome.kind === 'mfaRequired') {
        const query = new URLSearchParams({ challengeToken: outcome.challengeToken, email: outcome.email });
        navigate(`/mfa-verify?${query.toString()}`);
      }
      return outcome;
    },
    [navigate],
  );
  const [startupBegun, setStartupBegun] = useState(false);

  useEffect(() => {
    if (!isHydrated || started.current) return;
    started.current = true;
    void initializeAuth();
    setStartupBegun(true);
  }, [isHydrated]);

  // A sign-out cut short by the previous run, or a user saved without a
  // session, is settled before any screen mounts: no screen shows that user
  // or fetches on its behalf.
  const holdScreens = isHydrated && !startupBegun && (isLoggingOut || (!hasToken && user !== null));
  // A new browser page has no access token until the refresh cookie gives it
  // one: screens wait for it rather than fetch without it or show the login.
  const waitForSession = isHydrated && isRestoringSession;

  useEffect(() => {
    document.addEventListener('visibilitychange', refreshUserOnReturn);
    return () => document.removeEventListener('visibilitychange', refreshUserOnReturn);
  }, []);

  const value = useMemo<AuthContextValue>(
    () => ({
      login,
      logout,
      refreshUserProfile: reloadCurrentUser,
      refreshToken,
      user,
      isLoading,
      isInitializing,
      isAuthenticated: user !== null,
    }),
    [login, user, isLoading, isInitializing],
  );

  return (
    <AuthContext.Provider value={value}>
      {waitForSession ? <ScreenPlaceholder /> : holdScreens ? null : children}
    </AuthContext.Provider>
  );
}
