import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appSession, setAuthTokens } from '@/core/api/session';
import { isDesktopHost, isWebBrowser } from '@/core/api/hostBridge';
import { getApiBaseUrl } from '@/core/api/settings';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { createCredentialBridge, installHostBridge, resetClientState } from '@/tests/clientState';

const AUTH_KEY = 'veltra-auth-storage';
const PUSH_KEY = '@veltra_academy:push_token';

/** Restarts hydration; `prepare` puts the saved record in place after the last write-through. */
async function hydrateAuth(prepare: () => void = () => {}): Promise<void> {
  useAuthStore.setState({ isHydrated: false });
  prepare();
  await useAuthStore.persist.rehydrate();
  await vi.waitFor(() => expect(useAuthStore.getState().isHydrated).toBe(true));
}

function storeRecord(state: Record<string, unknown>): void {
  window.localStorage.setItem(AUTH_KEY, JSON.stringify({ state, version: 0 }));
}

beforeEach(() => {
  resetClientState();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('platform check', () => {
  it('follows the bridge object under either name', () => {
    expect([isDesktopHost(), isWebBrowser()]).toEqual([false, true]);
    Object.defineProperty(window, '__VELTRA_IPC__', { value: { invoke: async () => null }, configurable: true });
    expect([isDesktopHost(), isWebBrowser()]).toEqual([true, false]);
  });

  it.each([
    ['the host override', 'http://10.0.0.2:9000/', 'http://10.0.0.2:9000'],
    ['an empty override', '', 'http://127.0.0.1:8787'],
  ])('base URL with %s', (_label, apiBaseUrl, expected) => {
    vi.stubEnv('VITE_API_BASE_URL', '');
    installHostBridge({ invoke: async () => null, apiBaseUrl });
    expect(getApiBaseUrl()).toBe(expected);
    vi.unstubAllEnvs();
  });
});

describe('auth hydration', () => {
  it.each([
    {
      label: 'token and expiry restore the whole session',
      record: { token: 't1', refreshToken: 'r1', expiresAt: '2030-01-01T00:00:00Z', isLoggingOut: false },
      session: { accessToken: 't1', refreshToken: 'r1', expiresAt: '2030-01-01T00:00:00Z', loggedOut: false },
      isLoggingOut: false,
    },
    {
      label: 'a token alone restores only the access token',
      record: { token: 't1', refreshToken: null, expiresAt: null, isLoggingOut: false },
      session: { accessToken: 't1', refreshToken: null, expiresAt: null, loggedOut: false },
      isLoggingOut: false,
    },
    {
      label: 'an interrupted sign-out with a token leaves the session empty',
      record: { token: 't1', refreshToken: 'r1', expiresAt: '2030-01-01T00:00:00Z', isLoggingOut: true },
      session: { accessToken: null, refreshToken: null, expiresAt: null, loggedOut: false },
      isLoggingOut: true,
    },
    {
      label: 'a finished sign-out clears the flag',
      record: { token: null, refreshToken: null, expiresAt: null, isLoggingOut: true },
      session: { accessToken: null, refreshToken: null, expiresAt: null, loggedOut: false },
      isLoggingOut: false,
    },
  ])('on the desktop: $label', async ({ record, session, isLoggingOut }) => {
    const { bridge, entries } = createCredentialBridge();
    installHostBridge(bridge);
    await hydrateAuth(() => entries.set(AUTH_KEY, JSON.stringify({ state: record, version: 0 })));
    expect(appSession).toMatchObject({ ...session, cookieSession: false });
    expect(useAuthStore.getState()).toMatchObject({ isLoggingOut, hasCookieSession: false });
  });

  it.each([
    {
      label: 'a sign-in is renewed through the cookie, with no token restored',
      record: { isLoggingOut: false, hasCookieSession: true },
      cookieSession: true,
      isLoggingOut: false,
    },
    {
      label: 'tokens an older build saved are ignored, its sign-in still renewable',
      record: { token: 't1', refreshToken: 'r1', expiresAt: '2030-01-01T00:00:00Z', isLoggingOut: false },
      cookieSession: true,
      isLoggingOut: false,
    },
    {
      label: 'an interrupted sign-out is left for the start-up to finish',
      record: { isLoggingOut: true, hasCookieSession: true },
      cookieSession: false,
      isLoggingOut: true,
    },
    {
      label: 'a finished sign-out clears the flag',
      record: { isLoggingOut: true, hasCookieSession: false },
      cookieSession: false,
      isLoggingOut: false,
    },
    { label: 'a signed-out record restores nothing', record: { isLoggingOut: false }, cookieSession: false, isLoggingOut: false },
  ])('in a browser: $label', async ({ record, cookieSession, isLoggingOut }) => {
    await hydrateAuth(() => storeRecord(record));
    expect(appSession).toMatchObject({ accessToken: null, refreshToken: null, expiresAt: null, cookieSession });
    expect(useAuthStore.getState()).toMatchObject({ token: null, refreshToken: null, expiresAt: null, isLoggingOut });
    // Written back at once, without any token.
    expect(JSON.parse(window.localStorage.getItem(AUTH_KEY) ?? '{}').state).toEqual({
      isLoggingOut,
      hasCookieSession: useAuthStore.getState().hasCookieSession,
    });
  });

  it('marks hydrated with an empty session when the record is corrupt', async () => {
    await hydrateAuth(() => window.localStorage.setItem(AUTH_KEY, '{not json'));
    expect(appSession.accessToken).toBeNull();
    expect(useAuthStore.getState().token).toBeNull();
  });

  it('reads the push token key into the store', async () => {
    window.localStorage.setItem(PUSH_KEY, 'push-1');
    await hydrateAuth(() => storeRecord({ hasCookieSession: true }));
    expect(useAuthStore.getState().pushToken).toBe('push-1');
  });
});

describe('auth actions', () => {
  it('on the desktop setTokens updates the session; an empty refresh token keeps the one held', () => {
    installHostBridge(createCredentialBridge().bridge);
    setAuthTokens('a0', 'held', null);
    useAuthStore.getState().setTokens('a1', '', '2030-01-01T00:00:00Z');
    expect(appSession).toMatchObject({ accessToken: 'a1', refreshToken: 'held', expiresAt: '2030-01-01T00:00:00Z' });
  });

  it('in a browser keeps the access token in memory only and no refresh token, even one handed over', () => {
    window.sessionStorage.clear();
    useAuthStore.getState().setTokens('a1', 'r1', '2030-01-01T00:00:00Z');

    expect(useAuthStore.getState()).toMatchObject({ token: 'a1', refreshToken: null, hasCookieSession: true });
    expect(appSession).toMatchObject({ accessToken: 'a1', refreshToken: null, cookieSession: true });
    const record = JSON.parse(window.localStorage.getItem(AUTH_KEY) ?? '{}');
    expect(record.state).toEqual({ isLoggingOut: false, hasCookieSession: true });
    for (const storage of [window.localStorage, window.sessionStorage]) {
      expect(JSON.stringify(storage)).not.toMatch(/a1|r1/);
    }
  });

  it('clearAuth empties the session, the profile and the push token', () => {
    useAuthStore.getState().setPushToken('push-1');
    expect(window.localStorage.getItem(PUSH_KEY)).toBe('push-1');
    useAuthStore.getState().setTokens('a1', 'r1', '2030-01-01T00:00:00Z');
    useProfileStore.getState().setUser({ id: 1, user_roles: [] });

    useAuthStore.getState().clearAuth();

    expect(useAuthStore.getState()).toMatchObject({ token: null, refreshToken: null, expiresAt: null, pushToken: null });
    expect(useProfileStore.getState().user).toBeNull();
    expect(window.localStorage.getItem(PUSH_KEY)).toBeNull();
    expect(appSession).toMatchObject({ accessToken: null, loggedOut: true, cookieSession: false });
    // The next page does not try the cookie the sign-out ended.
    expect(JSON.parse(window.localStorage.getItem(AUTH_KEY) ?? '{}').state.hasCookieSession).toBe(false);
  });

  it('signing out keeps the language and onboarding records', () => {
    useLanguageStore.getState().setLanguagePreference('en');
    useOnboardingStore.getState().setHasEverLoggedIn(true);
    useAuthStore.getState().clearAuth();
    expect(window.localStorage.getItem('veltra-language-storage')).toContain('"en"');
    expect(JSON.parse(window.localStorage.getItem('veltra-onboarding-storage') ?? '{}').state).toEqual({
      hasEverLoggedIn: true,
    });
  });
});

describe('auth record on the desktop host', () => {
  it('lives in the credential store with the refresh token, never in local storage', async () => {
    const { bridge, entries } = createCredentialBridge();
    installHostBridge(bridge);

    useAuthStore.getState().setTokens('a1', 'r1', '2030-01-01T00:00:00Z');
    await vi.waitFor(() => expect(entries.get(AUTH_KEY)).toBeDefined());

    expect(JSON.parse(entries.get(AUTH_KEY) ?? '{}')).toEqual({
      state: { token: 'a1', refreshToken: 'r1', expiresAt: '2030-01-01T00:00:00Z', isLoggingOut: false },
      version: 0,
    });
    expect(window.localStorage.getItem(AUTH_KEY)).toBeNull();
  });

  it('restores the session from the credential store', async () => {
    const { bridge, entries } = createCredentialBridge();
    installHostBridge(bridge);
    await hydrateAuth(() =>
      entries.set(
        AUTH_KEY,
        JSON.stringify({ state: { token: 't9', refreshToken: 'r9', expiresAt: '2030-01-01T00:00:00Z' }, version: 0 }),
      ),
    );
    expect(appSession).toMatchObject({ accessToken: 't9', refreshToken: 'r9' });
  });

  it('without a secret service reads nothing and writes nothing in the clear', async () => {
    const { bridge, calls } = createCredentialBridge({ failing: true });
    installHostBridge(bridge);
    await hydrateAuth(() => storeRecord({ token: 'from-local-storage' }));
    useAuthStore.getState().setTokens('a1', 'r1', '2030-01-01T00:00:00Z');
    await vi.waitFor(() => expect(calls.some((c) => c.cmd === 'plugin:credentials|set')).toBe(true));

    expect(appSession.accessToken).toBe('a1');
    expect(useAuthStore.getState().isHydrated).toBe(true);
    expect(window.localStorage.getItem(AUTH_KEY)).toContain('from-local-storage');
    expect(JSON.stringify(window.localStorage)).not.toContain('r1');
  });
});
