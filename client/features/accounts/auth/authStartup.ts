// Restores the signed-in state when the client starts, and keeps the user
// record fresh when the page is shown again.
import { isApiError } from '@/core/api/apiError';
import { setAuthToken } from '@/core/api/session';
import { restoreSessionFromCookie } from '@/core/api/tokenRefresh';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';
import { authApi } from '@/features/accounts/api/authApi';
import { clearLocalSession } from '@/features/accounts/auth/authOperations';

export const AUTH_STARTUP_TIMEOUT_MS = 5000;

function isUnauthorised(error: unknown): boolean {
  return isApiError(error) && error.status === 401;
}

function signOutLocally(): void {
  useAuthStore.getState().clearAuth();
  setAuthToken(null);
}

function storeUser(user: CurrentUser): void {
  useProfileStore.getState().setUser(user);
  useOnboardingStore.getState().setHasEverLoggedIn(true);
}

function withTimeout<T>(pending: Promise<T>, timeoutMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('Auth initialization timed out')), timeoutMs);
  });
  return Promise.race([pending, expiry]).finally(() => clearTimeout(timer));
}

/**
 * A browser page keeps its access token in memory only: a new page gets one
 * from the service's refresh cookie before any screen is shown. A refused
 * cookie has cleared the session; any other failure leaves the sign-in to the
 * requests, which renew it through the cookie when they meet a 401.
 */
async function restoreBrowserSession(timeoutMs: number): Promise<void> {
  try {
    await withTimeout(restoreSessionFromCookie(), timeoutMs);
  } catch {
    // The refresh logs its own failures; a late one still lands in the session.
  }
}

/** Runs once per page load, after the stores have hydrated. */
export async function initializeAuth(timeoutMs: number = AUTH_STARTUP_TIMEOUT_MS): Promise<void> {
  const auth = useAuthStore.getState();
  const finish = () => useAuthStore.getState().setInitializing(false);

  if (auth.isLoggingOut) {
    // The previous run was closed during sign-out: finish it here, without
    // calling the service, so the saved user cannot count as signed in.
    clearLocalSession();
    useAuthStore.getState().setIsLoggingOut(false);
    finish();
    return;
  }
  if (auth.hasCookieSession && !auth.token) await restoreBrowserSession(timeoutMs);
  const { token, hasCookieSession } = useAuthStore.getState();
  if (!token && !hasCookieSession) {
    // A user saved without a session (the session record lives apart from
    // the page's storage on the desktop) must not count as signed in.
    if (useProfileStore.getState().user) useProfileStore.getState().clearProfile();
    finish();
    return;
  }
  if (useProfileStore.getState().user) {
    // Show the saved user at once; bring it up to date in the background.
    finish();
    authApi.me().then(storeUser, (error: unknown) => {
      if (isUnauthorised(error)) signOutLocally();
    });
    return;
  }
  try {
    storeUser(await withTimeout(authApi.me(), timeoutMs));
  } catch (error) {
    // Any other failure leaves the user absent: the guards send them to sign in.
    if (isUnauthorised(error)) signOutLocally();
  } finally {
    finish();
  }
}

/** When the page becomes visible again with a user and a token, re-read the user. */
export function refreshUserOnReturn(): void {
  if (typeof document !== 'undefined' && document.visibilityState !== 'visible') return;
  if (!useProfileStore.getState().user || !useAuthStore.getState().token) return;
  authApi.me().then(
    (user) => useProfileStore.getState().setUser(user),
    () => {
      // Ignored: the saved user stays until the next success.
    },
  );
}
