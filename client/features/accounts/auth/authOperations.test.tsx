import { beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { appSession, setAuthTokens } from '@/core/api/session';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';
import { createCredentialBridge, installHostBridge, resetClientState, type PageObserver } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import type { Reply } from '@/tests/testServer';
import { useAuth } from '@/core/auth/authContext';
import { AuthProvider } from '@/features/accounts/auth/AuthProvider';
import {
  LOGIN_CONNECTION_FAILURE_TEXT,
  login,
  logout,
  mfaFailureText,
  refreshToken,
  verifyMfaLogin,
} from '@/features/accounts/auth/authOperations';
import { initializeAuth, refreshUserOnReturn } from '@/features/accounts/auth/authStartup';
import { refreshAccessToken } from '@/core/api/tokenRefresh';

const USER: CurrentUser = {
  id: 7,
  email: 'owner@example.test',
  user_roles: [{ academy_id: 3, role: 'owner', status: 'validated' }],
};
const TOKENS = { access_token: 'access-1', refresh_token: 'refresh-1', expires_at: '2030-01-01T00:00:00Z' };

const server = withTestServer({ language: 'en' });
let page: PageObserver;

beforeEach(() => {
  page = resetClientState();
  useOnboardingStore.setState({ hasEverLoggedIn: false });
  useAuthStore.setState({ isInitializing: true });
});

const requestsTo = (path: string) => server.requests.filter((request) => request.path === path);

describe('login', () => {
  it.each([
    { label: 'wrong password', reply: { status: 401, body: { message: 'Incorrect email or password.' } }, text: 'Incorrect email or password' },
    {
      label: 'locked account',
      reply: { status: 429, body: { message: 'Too many attempts. Account locked for 15m.' } },
      text: 'Too many attempts. Account locked for 15 minutes.',
    },
    { label: 'locked for hours', reply: { status: 429, body: { message: 'locked for 2h' } }, text: 'Too many attempts. Account locked for 2h.' },
    { label: 'service fault', reply: { status: 500, body: { message: 'boom' } }, text: LOGIN_CONNECTION_FAILURE_TEXT },
    { label: 'no answer', reply: { drop: true }, text: LOGIN_CONNECTION_FAILURE_TEXT },
    { label: 'tokens without access token', reply: { body: { data: { refresh_token: 'r' } } }, text: 'Invalid server response' },
    // The desktop renews its session with the refresh token of the answer; a browser with the cookie.
    {
      label: 'challenge without token, on the desktop',
      reply: { body: { data: { mfa_required: true, ...TOKENS, refresh_token: '' } } },
      text: 'Invalid server response',
      desktop: true,
    },
    { label: 'tokens without refresh token, on the desktop', reply: { body: { data: { access_token: 'a' } } }, text: 'Invalid server response', desktop: true },
  ])('fails with the right text: $label', async ({ reply, text, desktop }) => {
    if (desktop) installHostBridge(createCredentialBridge({ apiBaseUrl: server.url }).bridge);
    server.route('POST', '/api/auth/login', () => reply);
    await expect(login('owner@example.test', 'pw')).rejects.toThrow(text);
    expect(useAuthStore.getState().isLoading).toBe(false);
    expect(useAuthStore.getState().token).toBeNull();
    expect(page.locations).toEqual([]);
  });

  it('sends the credentials and reports a second-factor challenge without signing in', async () => {
    server.route('POST', '/api/auth/login', () => ({ body: { data: { mfa_required: true, challenge_token: 'ch-1' } } }));
    await expect(login('owner@example.test', 'secret')).resolves.toEqual({
      kind: 'mfaRequired',
      challengeToken: 'ch-1',
      email: 'owner@example.test',
    });
    expect(JSON.parse(requestsTo('/api/auth/login')[0]!.body)).toEqual({ login: 'owner@example.test', password: 'secret' });
    expect(useAuthStore.getState().token).toBeNull();
    expect(page.locations).toEqual([]);
  });

  it.each([
    ['as the service answers a browser, without a refresh token', { access_token: 'access-1', expires_at: TOKENS.expires_at }],
    ['with a refresh token in the answer all the same', TOKENS],
  ])('in a browser keeps the access token in memory only, %s', async (_label, tokens) => {
    window.sessionStorage.clear();
    let loadingDuringCall = false;
    server.route('POST', '/api/auth/login', () => {
      loadingDuringCall = useAuthStore.getState().isLoading;
      return { body: { data: { ...tokens, user: { id: 1 } } } };
    });
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    await login('owner@example.test', 'pw');

    expect(loadingDuringCall).toBe(true);
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-1', refreshToken: null, isLoading: false });
    expect(appSession).toMatchObject({ accessToken: 'access-1', refreshToken: null, loggedOut: false });
    expect(requestsTo('/api/users/me')[0]!.headers.authorization).toBe('Bearer access-1');
    expect(useProfileStore.getState().user?.id).toBe(7);
    expect(useOnboardingStore.getState().hasEverLoggedIn).toBe(true);
    expect(page.locations).toEqual(['/']);
    for (const storage of [window.localStorage, window.sessionStorage]) {
      expect(JSON.stringify(storage)).not.toMatch(/access-1|refresh-1/);
    }
    // What the next page needs to ask the cookie for a new access token.
    expect(JSON.parse(window.localStorage.getItem('veltra-auth-storage') ?? '{}').state).toEqual({
      isLoggingOut: false,
      hasCookieSession: true,
    });
  });

  it('on the desktop keeps the refresh token in the credential store and falls back to the answer user', async () => {
    const credentials = createCredentialBridge({ apiBaseUrl: server.url });
    installHostBridge(credentials.bridge);
    window.localStorage.clear();
    server.route('POST', '/api/auth/login', () => ({ body: { data: { ...TOKENS, user: { id: 42 } } } }));
    server.route('GET', '/api/users/me', () => ({ status: 503, body: {} }));
    await login('owner@example.test', 'pw');

    expect(useAuthStore.getState().refreshToken).toBe('refresh-1');
    expect(useProfileStore.getState().user?.id).toBe(42);
    await vi.waitFor(() => expect(credentials.entries.get('veltra-auth-storage')).toContain('refresh-1'));
    expect(window.localStorage.getItem('veltra-auth-storage')).toBeNull();
  });
});

describe('second factor at sign-in', () => {
  it('signs in with the code of the challenge; a browser keeps no token in storage', async () => {
    server.route('POST', '/api/auth/login/verify-mfa', () => ({ body: { data: TOKENS } }));
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    await verifyMfaLogin('ch-1', '123456');
    expect(JSON.parse(requestsTo('/api/auth/login/verify-mfa')[0]!.body)).toEqual({ challenge_token: 'ch-1', mfa_code: '123456' });
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-1', refreshToken: null, hasCookieSession: true });
    expect(appSession.refreshToken).toBeNull();
    expect(JSON.stringify(window.localStorage)).not.toMatch(/access-1|refresh-1/);
    expect(useProfileStore.getState().user?.id).toBe(7);
    expect(page.locations).toEqual(['/']);
  });

  it('still goes home when the user cannot be read afterwards', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    server.route('POST', '/api/auth/login/verify-mfa', () => ({ body: { data: TOKENS } }));
    server.route('GET', '/api/users/me', () => ({ status: 500, body: {} }));
    await verifyMfaLogin('ch-1', '123456');
    expect(warn.mock.calls[0]?.[0]).toBe('Failed to fetch user profile after MFA:');
    expect(page.locations).toEqual(['/']);
  });

  it.each([
    { label: 'lock', error: { status: 429, message: 'Too many attempts. Account locked for 14m30s.' }, text: 'Too many attempts. Account locked for 14 minutes.' },
    { label: 'service text', error: { status: 401, message: 'Code incorrect.' }, text: 'Code incorrect.' },
    { label: 'no text', error: { status: 401, message: '' }, text: 'fallback' },
    { label: 'not an error record', error: 'weird', text: 'fallback' },
  ])('failure text: $label', ({ error, text }) => {
    expect(mfaFailureText(error, 'fallback')).toBe(text);
  });
});

describe('sign-out', () => {
  beforeEach(() => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    useProfileStore.getState().setUser(USER);
    window.localStorage.setItem('@veltra_academy:pending_deeplink', '/join-academy?code=X');
  });

  it.each([
    { label: 'service accepts', reply: { body: { data: { logged_out: true } } } },
    { label: 'service fails', reply: { status: 500, body: {} } },
    { label: 'service unreachable', reply: { drop: true } },
  ])('clears everything local and reloads on /login: $label', async ({ reply }) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    let loggingOutDuringCall = false;
    server.route('POST', '/api/auth/logout', () => {
      loggingOutDuringCall = useAuthStore.getState().isLoggingOut;
      return reply;
    });
    await logout();
    expect(loggingOutDuringCall).toBe(true);
    expect(requestsTo('/api/auth/logout')[0]!.headers.authorization).toBe('Bearer access-1');
    expect(useAuthStore.getState()).toMatchObject({ token: null, refreshToken: null, isLoggingOut: false });
    expect(useProfileStore.getState().user).toBeNull();
    expect(appSession.loggedOut).toBe(true);
    expect(window.localStorage.getItem('@veltra_academy:pending_deeplink')).toBeNull();
    expect(page.locations).toEqual(['/login']);
  });

  it('forgets a held push token at the service first', async () => {
    useAuthStore.setState({ pushToken: 'push-9' });
    server.route('DELETE', '/api/users/me/push-tokens', () => ({ status: 500, body: {} }));
    server.route('POST', '/api/auth/logout', () => ({ body: {} }));
    await logout();
    expect(server.requests.map((request) => `${request.method} ${request.path}`)).toEqual([
      'DELETE /api/users/me/push-tokens',
      'POST /api/auth/logout',
    ]);
    expect(JSON.parse(server.requests[0]!.body)).toEqual({ token: 'push-9' });
  });
});

describe('start-up on the desktop', () => {
  beforeEach(() => {
    installHostBridge(createCredentialBridge({ apiBaseUrl: server.url }).bridge);
  });

  it('finishes an interrupted sign-out without calling the service', async () => {
    useAuthStore.setState({ token: 'access-1', isLoggingOut: true });
    useProfileStore.getState().setUser(USER);
    await initializeAuth();
    expect(server.requests).toEqual([]);
    expect(useProfileStore.getState().user).toBeNull();
    expect(useAuthStore.getState()).toMatchObject({ token: null, isLoggingOut: false, isInitializing: false });
  });

  it('without a token asks nothing and forgets a user saved without a session', async () => {
    useProfileStore.getState().setUser(USER);
    await initializeAuth();
    expect(server.requests).toEqual([]);
    expect(useProfileStore.getState().user).toBeNull();
    expect(useAuthStore.getState().isInitializing).toBe(false);
  });

  it('with a token and no saved user loads the user', async () => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    await initializeAuth();
    expect(useProfileStore.getState().user?.id).toBe(7);
    expect(useOnboardingStore.getState().hasEverLoggedIn).toBe(true);
    expect(useAuthStore.getState().isInitializing).toBe(false);
  });

  it('a user request slower than the time limit leaves the user out but keeps the token', async () => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    server.route('GET', '/api/users/me', () => ({ delayMs: 400, body: { data: USER } }));
    await initializeAuth(100);
    expect(useProfileStore.getState().user).toBeNull();
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-1', isInitializing: false });
  });

  it('a user request refused even after a token refresh clears the session', async () => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    server.route('GET', '/api/users/me', () => ({ status: 401, body: { message: 'Unauthenticated' } }));
    server.route('POST', '/api/auth/refresh', () => ({ body: { access_token: 'access-2', refresh_token: 'refresh-2' } }));
    await initializeAuth();
    expect(requestsTo('/api/users/me')).toHaveLength(2);
    expect(useAuthStore.getState()).toMatchObject({ token: null, isInitializing: false });
    expect(appSession.loggedOut).toBe(true);
  });

  it('a transient refresh failure keeps the token for the next start', async () => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    server.route('GET', '/api/users/me', () => ({ status: 401, body: {} }));
    server.route('POST', '/api/auth/refresh', () => ({ status: 502, body: {} }));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await initializeAuth();
    expect(useProfileStore.getState().user).toBeNull();
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-1', isInitializing: false });
  });

  it('with a saved user stops initialising at once and refreshes the user in the background', async () => {
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    useProfileStore.getState().setUser({ ...USER, firstName: 'Old' });
    let answer: (value: Reply) => void = () => {};
    server.route('GET', '/api/users/me', () => new Promise<Reply>((resolve) => (answer = resolve)));
    await initializeAuth();
    expect(useAuthStore.getState().isInitializing).toBe(false);
    expect(useProfileStore.getState().user?.firstName).toBe('Old');
    await vi.waitFor(() => expect(requestsTo('/api/users/me')).toHaveLength(1));
    answer({ body: { data: { ...USER, firstName: 'New' } } });
    await vi.waitFor(() => expect(useProfileStore.getState().user?.firstName).toBe('New'));
  });

  it('re-reads the user when the page is shown again, only when signed in', async () => {
    server.route('GET', '/api/users/me', () => ({ body: { data: { ...USER, firstName: 'Fresh' } } }));
    refreshUserOnReturn();
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    useProfileStore.getState().setUser(USER);
    refreshUserOnReturn();
    await vi.waitFor(() => expect(useProfileStore.getState().user?.firstName).toBe('Fresh'));
    expect(requestsTo('/api/users/me')).toHaveLength(1);
  });
});

describe('start-up in a browser', () => {
  /** A new page of a browser that was signed in: the saved record holds no token, only that fact. */
  async function newSignedInPage(savedUser: CurrentUser | null): Promise<void> {
    window.localStorage.setItem(
      'veltra-auth-storage',
      JSON.stringify({ state: { isLoggingOut: false, hasCookieSession: true }, version: 0 }),
    );
    await useAuthStore.persist.rehydrate();
    await vi.waitFor(() => expect(useAuthStore.getState().isHydrated).toBe(true));
    if (savedUser) useProfileStore.getState().setUser(savedUser);
  }

  it.each([
    ['with a saved user', USER],
    ['without one', null],
  ])('gets an access token from the refresh cookie before reading the user, %s', async (_label, savedUser) => {
    await newSignedInPage(savedUser);
    server.route('POST', '/api/auth/refresh', () => ({ body: { access_token: 'access-2', expires_at: TOKENS.expires_at } }));
    server.route('GET', '/api/users/me', () => ({ body: { data: { ...USER, firstName: 'Fresh' } } }));

    await initializeAuth();
    await vi.waitFor(() => expect(useProfileStore.getState().user?.firstName).toBe('Fresh'));

    expect(server.requests.map((request) => request.path)).toEqual(['/api/auth/refresh', '/api/users/me']);
    expect(requestsTo('/api/auth/refresh')[0]!.headers.authorization).toBeUndefined();
    expect(requestsTo('/api/users/me')[0]!.headers.authorization).toBe('Bearer access-2');
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-2', isInitializing: false, hasCookieSession: true });
    expect(JSON.stringify(window.localStorage)).not.toContain('access-2');
    expect(page.alerts).toEqual([]);
  });

  it('a refused cookie signs out quietly: no alert, no reload, the sign-in screens follow', async () => {
    await newSignedInPage(USER);
    server.route('POST', '/api/auth/refresh', () => ({ status: 401, body: { message: 'Session expired' } }));

    await initializeAuth();

    expect(server.requests.map((request) => request.path)).toEqual(['/api/auth/refresh']);
    expect(useProfileStore.getState().user).toBeNull();
    expect(useAuthStore.getState()).toMatchObject({ token: null, hasCookieSession: false, isInitializing: false });
    expect([page.alerts, page.locations]).toEqual([[], []]);
  });

  it('a refresh that fails otherwise keeps the saved user and the cookie for the next try', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await newSignedInPage(USER);
    server.route('POST', '/api/auth/refresh', () => ({ status: 502, body: {} }));
    server.route('GET', '/api/users/me', () => ({ status: 502, body: {} }));

    await initializeAuth();
    // The saved user is shown; its background re-read fails as well.
    await vi.waitFor(() => expect(requestsTo('/api/users/me')).toHaveLength(1));

    expect(useProfileStore.getState().user?.id).toBe(7);
    expect(useAuthStore.getState()).toMatchObject({ token: null, hasCookieSession: true, isInitializing: false });
    expect(appSession.loggedOut).toBe(false);
  });
});

describe('manual refresh', () => {
  it('sends the held refresh token as bearer and stores the new tokens and user', async () => {
    const credentials = createCredentialBridge({ apiBaseUrl: server.url });
    installHostBridge(credentials.bridge);
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    server.route('POST', '/api/auth/refresh', () => ({
      body: { access_token: 'access-2', refresh_token: 'refresh-2', expires_at: '2031-01-01T00:00:00Z' },
    }));
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    await refreshToken();
    expect(requestsTo('/api/auth/refresh')[0]!.headers.authorization).toBe('Bearer refresh-1');
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-2', refreshToken: 'refresh-2' });
    expect(requestsTo('/api/users/me')[0]!.headers.authorization).toBe('Bearer access-2');
    expect(useProfileStore.getState().user?.id).toBe(7);
  });
});

describe('manual refresh beside the automatic one', () => {
  // The service accepts a refresh token once; a second use ends the sign-in.
  function singleUseRefresh() {
    const used = new Set<string>();
    let issued = 1;
    server.route('POST', '/api/auth/refresh', (request) => {
      const bearer = request.headers.authorization ?? '';
      if (used.has(bearer)) return { status: 401, body: { message: 'Refresh token reused' } };
      used.add(bearer);
      issued += 1;
      return {
        delayMs: 30,
        body: { access_token: `access-${issued}`, refresh_token: `refresh-${issued}`, expires_at: '2031-01-01T00:00:00Z' },
      };
    });
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
  }

  it.each([
    ['the manual one first', true],
    ['the automatic one first', false],
  ])('share one refresh call: %s', async (_label, manualFirst) => {
    installHostBridge(createCredentialBridge({ apiBaseUrl: server.url }).bridge);
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    singleUseRefresh();

    const runs = manualFirst ? [refreshToken(), refreshAccessToken()] : [refreshAccessToken(), refreshToken()];
    await Promise.all(runs);

    expect(requestsTo('/api/auth/refresh')).toHaveLength(1);
    expect(page.alerts).toEqual([]);
    expect(useAuthStore.getState()).toMatchObject({ token: 'access-2', refreshToken: 'refresh-2' });
    expect(appSession.refreshInFlight).toBeNull();
  });

  it('a later manual refresh sends the newest refresh token', async () => {
    installHostBridge(createCredentialBridge({ apiBaseUrl: server.url }).bridge);
    useAuthStore.getState().setTokens('access-1', 'refresh-1', TOKENS.expires_at);
    singleUseRefresh();
    await refreshToken();
    await refreshToken();
    expect(requestsTo('/api/auth/refresh').map((request) => request.headers.authorization)).toEqual([
      'Bearer refresh-1',
      'Bearer refresh-2',
    ]);
  });
});

describe('refresh in a browser', () => {
  // The refresh cookie is shared by every tab: another tab may already have
  // spent the refresh token this tab received at sign-in.
  it.each([
    ['after signing in', async () => {
      server.route('POST', '/api/auth/login', () => ({ body: { data: TOKENS } }));
      await login('owner@example.test', 'pw');
    }],
    ['after a refresh of its own', async () => {
      setAuthTokens('access-1', null, TOKENS.expires_at);
      await refreshAccessToken();
    }],
  ])('leaves the refresh to the cookie %s', async (_label, start) => {
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    server.route('POST', '/api/auth/refresh', (request) =>
      request.headers.authorization
        ? { status: 401, body: { message: 'Refresh token reused' } }
        : { body: { access_token: 'access-2', refresh_token: 'refresh-2', expires_at: TOKENS.expires_at } },
    );
    await start();
    await refreshAccessToken();

    expect(requestsTo('/api/auth/refresh').map((request) => request.headers.authorization ?? 'cookie')).toContain('cookie');
    expect(requestsTo('/api/auth/refresh').filter((request) => request.headers.authorization)).toEqual([]);
    expect(page.alerts).toEqual([]);
    expect(appSession.refreshToken).toBeNull();
  });
});

describe('auth provider', () => {
  it.each([
    { label: 'finishing a sign-out cut short', auth: { token: 'access-1', isLoggingOut: true } },
    { label: 'a user saved without a session', auth: { token: null, isLoggingOut: false } },
  ])('mounts no screen with the saved user: $label', async ({ auth }) => {
    useAuthStore.setState({ ...auth, isHydrated: true });
    useProfileStore.getState().setUser(USER);
    const seen: Array<number | null> = [];
    function Screen() {
      const { user, isInitializing } = useAuth();
      seen.push(user?.id ?? null);
      return <p>{isInitializing ? 'starting' : 'ready'}</p>;
    }
    const view = render(
      <MemoryRouter>
        <AuthProvider>
          <Screen />
        </AuthProvider>
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(view.getByText('ready')).toBeTruthy());
    expect(seen.every((id) => id === null)).toBe(true);
    expect(server.requests).toEqual([]);
    view.unmount();
  });
});

describe('auth provider in a new browser page', () => {
  it('shows the placeholder, not the screens, until the cookie has given an access token', async () => {
    window.localStorage.setItem(
      'veltra-auth-storage',
      JSON.stringify({ state: { isLoggingOut: false, hasCookieSession: true }, version: 0 }),
    );
    await useAuthStore.persist.rehydrate();
    useProfileStore.getState().setUser(USER);
    let answer: (value: Reply) => void = () => {};
    server.route('POST', '/api/auth/refresh', () => new Promise<Reply>((resolve) => (answer = resolve)));
    server.route('GET', '/api/users/me', () => ({ body: { data: USER } }));
    const tokensAtMount: Array<string | null> = [];
    function Screen() {
      tokensAtMount.push(appSession.accessToken);
      return <p>screen</p>;
    }
    const view = render(
      <MemoryRouter>
        <AuthProvider>
          <Screen />
        </AuthProvider>
      </MemoryRouter>,
    );

    await vi.waitFor(() => expect(requestsTo('/api/auth/refresh')).toHaveLength(1));
    expect(view.getByTestId('screen-loading')).toBeTruthy();
    expect(view.queryByText('screen')).toBeNull();
    answer({ body: { access_token: 'access-2', expires_at: TOKENS.expires_at } });

    await vi.waitFor(() => expect(view.getByText('screen')).toBeTruthy());
    expect(view.queryByTestId('screen-loading')).toBeNull();
    expect(tokensAtMount.every((token) => token === 'access-2')).toBe(true);
    view.unmount();
  });
});

describe('useAuth', () => {
  it('fails outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Probe() {
      useAuth();
      return null;
    }
    expect(() =>
      render(
        <MemoryRouter>
          <Probe />
        </MemoryRouter>,
      ),
    ).toThrow('useAuth must be used within AuthProvider');
  });
});
