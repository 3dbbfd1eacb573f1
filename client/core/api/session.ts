/**
 * The in-memory session. It lives as long as the page: sign-in and sign-out
 * reload the page, which starts it afresh.
 */
export interface AppSession {
  accessToken: string | null;
  refreshToken: string | null;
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
  if (token === null) appSession.loggedOut = true;
}

export function setAuthTokens(access: string | null, refresh: string | null, expiresAt: string | null): void {
  appSession.loggedOut = false;
  appSession.accessToken = access;
  // In a browser the refresh token travels as a cookie and callers pass an
  // empty value: keep whatever refresh token is already held.
  if (refresh) appSession.refreshToken = refresh;
  appSession.expiresAt = expiresAt;
}

export function getInMemoryRefreshToken(): string | null {
  return appSession.refreshToken;
}

export function setApiLanguage(code: string): void {
  appSession.language = code;
}

export function hasSession(): boolean {
  return Boolean(appSession.accessToken || appSession.refreshToken);
}
