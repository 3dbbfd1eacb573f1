import { showAlert } from '@/core/api/alertPresenter';
import { pageLocation } from '@/core/api/pageLocation';
import { queryClient } from '@/core/api/queryClient';
import { appSession, hasSession } from '@/core/api/session';
import { getApiBaseUrl } from '@/core/api/settings';
import { REFRESH_PATH } from '@/core/api/openPaths';
import { translate } from '@/core/i18n/i18n';
import { useAuthStore } from '@/core/stores/authStore';

/** Why a refresh failed; passed to callers as it is, not as an ApiError. */
export class TokenRefreshError extends Error {
  readonly status?: number;

  constructor(message: string, status?: number) {
    super(message);
    this.name = 'TokenRefreshError';
    this.status = status;
  }
}

export const PROACTIVE_REFRESH_MARGIN_MS = 180_000;
export const REFRESH_RETRY_DELAYS_MS: readonly number[] = [1000, 2000];
// A hung refresh would hold every waiting request: bound it like any call.
const REFRESH_TIMEOUT_MS = 30_000;

/** True when the access token expires within three minutes (or already has). */
export function isTokenAboutToExpire(now: number = Date.now()): boolean {
  if (!appSession.expiresAt) return false;
  const expiry = Date.parse(appSession.expiresAt);
  if (Number.isNaN(expiry)) return false;
  return expiry - now < PROACTIVE_REFRESH_MARGIN_MS;
}

interface TokenAnswer {
  access_token?: unknown;
  token?: unknown;
  refresh_token?: unknown;
  expires_at?: unknown;
}

function asString(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

async function readJson(response: Response): Promise<unknown> {
  const text = await response.text();
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function endSessionAfterRefusal(): void {
  appSession.loggedOut = true;
  showAlert(translate('auth:sessionExpired.title'), translate('auth:sessionExpired.message'), [
    { text: translate('common:buttons.ok') },
  ]);
  useAuthStore.getState().clearAuth();
  queryClient.clear();
  pageLocation.replace('/login');
}

/** At start-up nothing is shown yet: a refused cookie only means signed out. */
function forgetRefusedSession(): void {
  useAuthStore.getState().clearAuth();
}

async function performRefresh(onRefused: () => void): Promise<string> {
  if (!hasSession()) throw new TokenRefreshError('No active session to refresh');
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (appSession.refreshToken) headers.Authorization = `Bearer ${appSession.refreshToken}`;

  let response: Response;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REFRESH_TIMEOUT_MS);
  try {
    response = await fetch(`${getApiBaseUrl()}${REFRESH_PATH}`, {
      method: 'POST',
      headers,
      body: '{}',
      credentials: 'include',
      signal: controller.signal,
    });
  } catch (cause) {
    console.warn('[Token] Refresh failed (status=none), will retry');
    throw new TokenRefreshError(cause instanceof Error ? cause.message : 'Network Error');
  } finally {
    clearTimeout(timer);
  }

  if (response.status === 401 || response.status === 403) {
    onRefused();
    throw new TokenRefreshError('Session refused by the service', response.status);
  }
  const body = (await readJson(response)) as TokenAnswer | null;
  const access = asString(body?.access_token) ?? asString(body?.token);
  if (!response.ok || !access) {
    console.warn(`[Token] Refresh failed (status=${response.status}), will retry`);
    throw new TokenRefreshError(response.ok ? 'Invalid refresh response' : `Refresh failed`, response.status);
  }
  // In a browser the store and the session drop any refresh token the answer carries.
  useAuthStore.getState().setTokens(access, asString(body?.refresh_token), asString(body?.expires_at));
  return access;
}

const REFRESH_LOCK_NAME = 'veltra-token-refresh';

/**
 * Runs a refresh while no other tab of this browser refreshes. The tabs share
 * the refresh cookie and the service accepts each refresh token once (a second
 * use ends the sign-in), so two tabs must never send it at the same time; the
 * one that waited sends the cookie the first one received.
 */
export function withRefreshLock<T>(run: () => Promise<T>): Promise<T> {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  return locks ? (locks.request(REFRESH_LOCK_NAME, run) as Promise<T>) : run();
}

function startRefresh(onRefused: () => void): Promise<string> {
  if (appSession.loggedOut) return Promise.reject(new TokenRefreshError('Already logged out'));
  if (appSession.refreshInFlight) return appSession.refreshInFlight;
  const running = withRefreshLock(() => performRefresh(onRefused)).finally(() => {
    if (appSession.refreshInFlight === running) appSession.refreshInFlight = null;
  });
  appSession.refreshInFlight = running;
  return running;
}

/** Refreshes the access token; concurrent callers share one network call. */
export function refreshAccessToken(): Promise<string> {
  return startRefresh(endSessionAfterRefusal);
}

/**
 * Gives a new browser page its access token from the service's refresh
 * cookie, before any screen is shown. A refusal clears the local session
 * quietly (no alert, no reload): the sign-in screens simply follow.
 */
export function restoreSessionFromCookie(): Promise<string> {
  return startRefresh(forgetRefusedSession);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The proactive refresh: tried once, then after each delay; the last failure is rethrown. */
export async function refreshWithRetry(delaysMs: readonly number[] = REFRESH_RETRY_DELAYS_MS): Promise<string> {
  let lastError: unknown;
  for (let attempt = 0; attempt <= delaysMs.length; attempt += 1) {
    try {
      return await refreshAccessToken();
    } catch (error) {
      lastError = error;
      // A refused session will not come back by asking again.
      if (appSession.loggedOut) break;
      const delay = delaysMs[attempt];
      if (delay !== undefined) await sleep(delay);
    }
  }
  throw lastError;
}
