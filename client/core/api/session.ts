import { isDesktopHost } from '@/core/api/hostBridge';

/**
 * The in-memory session. It lives as long as the page: sign-in and sign-out
 * reload the page, which starts it afresh.
 */
export interface AppSession {
  accessToken: string | null;
  /** Held on the desktop only: a browser's refresh token is the service's HttpOnly cookie. */
  refreshToken: string | null;
  /**
   * A browser sign-in the service's refresh cookie can renew. A new page holds
   * no access token (it is never saved in a browser), so this alone lets its
   * first refresh run.
   */
  cookieSession: boolean;
  expiresAt: string | null;
  language: string;
  /** The one running refresh, shared by every caller. */
  refreshInFlight: Promise<string> | null;
  /** Set by sign-out and by a refused refresh; blocks further refreshes. */
  loggedOut: boolean;
}

function initialSession(): AppSession {
  return {
    accessToken: null,
    refreshToken: null,
    cookieSession: false,
    expiresAt: null,
    language: 'fr',
    refreshInFlight: null,
    loggedOut: false,
  };
}

export const appSession: AppSession = initialSession();

/** Back to the state of a freshly loaded page. */
export function resetAppSession(): void {
  Object.assign(appSession, initialSession());
}

export function setAuthToken(token: string | null): void {
  appSession.accessToken = token;
  if (token === null) {
    appSession.loggedOut = true;
    appSession.cookieSession = false;
  }
}

export function setAuthTokens(access: string | null, refresh: string | null, expiresAt: string | null): void {
  appSession.loggedOut = false;
  appSession.accessToken = access;
  if (isDesktopHost()) {
    // An empty value keeps the refresh token already held.
    if (refresh) appSession.refreshToken = refresh;
  } else {
    // The cookie is the browser's refresh token, shared by every tab: a copy
    // in one page may already have been spent by another, so none is kept.
    appSession.refreshToken = null;
    appSession.cookieSession = true;
  }
  appSession.expiresAt = expiresAt;
}

/** A restored browser sign-in: the next refresh may run on the cookie alone. */
export function markCookieSession(): void {
  appSession.loggedOut = false;
  appSession.cookieSession = true;
}

export function getInMemoryRefreshToken(): string | null {
  return appSession.refreshToken;
}

export function setApiLanguage(code: string): void {
  appSession.language = code;
}

export function hasSession(): boolean {
  return Boolean(appSession.accessToken || appSession.refreshToken || appSession.cookieSession);
}
