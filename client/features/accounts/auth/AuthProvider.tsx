import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { useAuthStore } from '@/core/stores/authStore';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';
import {
  login as signIn,
  logout,
  refreshToken,
  refreshUserProfile,
  type LoginOutcome,
} from '@/features/accounts/auth/authOperations';
import { initializeAuth, refreshUserOnReturn } from '@/features/accounts/auth/authStartup';

interface AuthContextValue {
  /** Opens the second-factor screen when one is due (and resolves with the challenge); otherwise the page reloads home. */
  login: (email: string, password: string) => Promise<LoginOutcome>;
  logout: () => Promise<void>;
  refreshUserProfile: () => Promise<void>;
  refreshToken: () => Promise<void>;
  user: CurrentUser | null;
  isLoading: boolean;
  isInitializing: boolean;
  isAuthenticated: boolean;
}

const AuthContext = createContext<AuthContextValue | null>(null);

/** Provided once at the root, inside the router. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const user = useProfileStore((state) => state.user);
  const isLoading = useAuthStore((state) => state.isLoading);
  const isInitializing = useAuthStore((state) => state.isInitializing);
  const isHydrated = useAuthStore((state) => state.isHydrated);
  const isLoggingOut = useAuthStore((state) => state.isLoggingOut);
  const hasToken = useAuthStore((state) => state.token !== null);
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

  useEffect(() => {
    document.addEventListener('visibilitychange', refreshUserOnReturn);
    return () => document.removeEventListener('visibilitychange', refreshUserOnReturn);
  }, []);

  const value = useMemo<AuthContextValue>(
    () => ({
      login,
      logout,
      refreshUserProfile,
      refreshToken,
      user,
      isLoading,
      isInitializing,
      isAuthenticated: user !== null,
    }),
    [login, user, isLoading, isInitializing],
  );

  return <AuthContext.Provider value={value}>{holdScreens ? null : children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth must be used within AuthProvider');
  return context;
}
