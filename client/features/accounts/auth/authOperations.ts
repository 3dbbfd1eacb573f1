// The sign-in, second-factor, sign-out and refresh operations behind the auth
// context. Plain functions over the stores so they can be tested without React.
import { isApiError } from '@/core/api/apiError';
import type { LoginOutcome } from '@/core/auth/authContext';
import { translateRateLimitMessage } from '@/core/api/friendlyErrors';
import { isDesktopHost } from '@/core/api/hostBridge';
import { pageLocation } from '@/core/api/pageLocation';
import { queryClient } from '@/core/api/queryClient';
import { appSession, getInMemoryRefreshToken, setAuthToken } from '@/core/api/session';
import { withRefreshLock } from '@/core/api/tokenRefresh';
import { translate } from '@/core/i18n/i18n';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { PLAIN_STORAGE_KEYS, plainStorage } from '@/core/stores/platformStorage';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';
import { takePendingDeepLink } from '@/core/routing/pendingDeepLink';
import { accessTokenOf, authApi, isMfaChallenge, type TokenAnswer } from '@/features/accounts/api/authApi';

/** Shown untranslated when the service cannot be reached at sign-in. */
export const LOGIN_CONNECTION_FAILURE_TEXT = 'Impossible de se connecter. Vérifiez votre connexion internet.';

/**
 * Sign-in reloads the page so every store starts afresh, on the link a
 * signed-out visitor had opened (an invitation, a check-in code) if any.
 */
export async function goHome(): Promise<void> {
  const pending = await takePendingDeepLink();
  pageLocation.replace(pending ?? '/');
}

function loginFailureText(error: unknown): string {
  if (isApiError(error)) {
    if (error.status === 429) return translateRateLimitMessage(error.message);
    if (error.status === 401) return translate('errors:auth.invalidCredentials');
  }
  return LOGIN_CONNECTION_FAILURE_TEXT;
}

/**
 * Stores the tokens in the auth store, which hands them to the session. In a
 * browser both keep the access token in memory only and no refresh token:
 * the service's HttpOnly cookie renews the session, shared by every tab.
 */
function storeTokens(access: string, refresh: string | null, expiresAt: string | null): void {
  useAuthStore.getState().setTokens(access, refresh, expiresAt);
}

function rememberUser(user: CurrentUser): void {
  useProfileStore.getState().setUser(user);
  useOnboardingStore.getState().setHasEverLoggedIn(true);
}

/**
 * Signs in with e-mail and password. A second-factor challenge is returned to
 * the caller, which opens the code screen; a signed-in answer reloads the page.
 */
export async function login(email: string, password: string): Promise<LoginOutcome> {
  const auth = useAuthStore.getState();
  auth.setLoading(true);
  try {
    let answer: unknown;
    try {
      answer = await authApi.login(email, password);
    } catch (error) {
      throw new Error(loginFailureText(error));
    }
    if (isMfaChallenge(answer)) return { kind: 'mfaRequired', challengeToken: answer.challenge_token, email };

    const tokens = (answer ?? {}) as TokenAnswer;
    const access = accessTokenOf(tokens);
    const refresh = typeof tokens.refresh_token === 'string' && tokens.refresh_token !== '' ? tokens.refresh_token : null;
    // A browser's answer carries no refresh token: the cookie set with it is the refresh token.
    if (!access || (isDesktopHost() && !refresh)) throw new Error(translate('errors:auth.invalidResponse'));
    storeTokens(access, refresh, tokens.expires_at ?? null);

    let user: CurrentUser | undefined;
    try {
      user = await authApi.me();
    } catch {
      user = tokens.user;
    }
    if (user) rememberUser(user);
    await goHome();
    return { kind: 'signedIn' };
  } finally {
    useAuthStore.getState().setLoading(false);
  }
}

/** Error text of a failed second-factor call (login step, enrolment or disabling). */
export function mfaFailureText(error: unknown, fallback: string): string {
  if (isApiError(error) && error.status === 429) return translateRateLimitMessage(error.message);
  const message = error instanceof Error || isApiError(error) ? error.message : '';
  return message || fallback;
}

/** Second step of a sign-in: the code of the challenge. Failures reach the caller. */
export async function verifyMfaLogin(challengeToken: string, code: string): Promise<void> {
  const answer = await authApi.verifyMfaLogin(challengeToken, code);
  const access = accessTokenOf(answer);
  if (!access) throw new Error(translate('errors:auth.invalidResponse'));
  const refresh = answer.refresh_token ?? null;
  setAuthToken(access);
  storeTokens(access, refresh, answer.expires_at ?? null);
  try {
    rememberUser(await authApi.me());
  } catch (error) {
    console.warn('Failed to fetch user profile after MFA:', error);
  }
  await goHome();
}

/** Signs out. Never fails: service errors are ignored and the local state is cleared. */
export async function logout(): Promise<void> {
  const auth = useAuthStore.getState();
  // Persisted: a sign-out cut short is finished at the next start.
  auth.setIsLoggingOut(true);
  const pushToken = auth.pushToken;
  if (pushToken) {
    try {
      await authApi.removePushToken(pushToken);
    } catch {
      // Ignored: the device forgets the token anyway.
    }
  }
  try {
    await authApi.logout();
  } catch {
    console.warn('Logout API call failed, but continuing with local logout');
  }
  clearLocalSession();
  useAuthStore.getState().setIsLoggingOut(false);
  pageLocation.replace('/login');
}

/** The local half of a sign-out: session, pending link, cache and stores. */
export function clearLocalSession(): void {
  setAuthToken(null);
  void plainStorage.removeItem(PLAIN_STORAGE_KEYS.pendingDeeplink);
  queryClient.clear();
  useAuthStore.getState().clearAuth();
}

async function postRefresh(): Promise<string> {
  const held = getInMemoryRefreshToken() ?? useAuthStore.getState().refreshToken ?? '';
  const answer = await authApi.refresh(held);
  const access = accessTokenOf(answer);
  if (!access) throw new Error(translate('errors:auth.invalidResponse'));
  storeTokens(access, answer.refresh_token ?? null, answer.expires_at ?? null);
  return access;
}

/**
 * Manual refresh for screens that need fresh claims; failures reach the caller.
 * The service accepts each refresh token once and ends the sign-in when one
 * comes back, so this shares the session's one running refresh: it waits for
 * a running one instead of sending the same token again, and others wait for it.
 */
export async function refreshToken(): Promise<void> {
  let pending = appSession.refreshInFlight;
  if (!pending) {
    const running = withRefreshLock(postRefresh).finally(() => {
      if (appSession.refreshInFlight === running) appSession.refreshInFlight = null;
    });
    appSession.refreshInFlight = running;
    pending = running;
  }
  await pending;
  useProfileStore.getState().setUser(await authApi.me());
}
