import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient, unwrapData } from '@/core/api/apiClient';
import { isApiError, type ApiError } from '@/core/api/apiError';
import { queryClient } from '@/core/api/queryClient';
import { TokenRefreshError } from '@/core/api/tokenRefresh';
import { appSession, setAuthToken, setAuthTokens } from '@/core/api/session';
import { useAuthStore } from '@/core/stores/authStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { createCredentialBridge, inMinutes, installHostBridge, resetClientState, type PageObserver } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { startTestServer } from '@/tests/testServer';

const server = withTestServer({ language: 'en' });
let page: PageObserver;
// Short delays keep the retry paths fast; their order is what matters here.
const client = new ApiClient({ timeoutMs: 2000, refreshRetryDelaysMs: [5, 10] });

const refreshCalls = () => server.requests.filter((r) => r.path === '/api/auth/refresh');
const bearerOf = (path: string) => server.requests.filter((r) => r.path === path).map((r) => r.headers.authorization);

async function failureOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error('expected the call to fail');
}

async function apiFailureOf(promise: Promise<unknown>): Promise<ApiError> {
  const error = await failureOf(promise);
  if (!isApiError(error)) throw new Error(`not an ApiError: ${String(error)}`);
  return error;
}

function refreshAnswers(access = 'fresh-access', expiresInMinutes = 60) {
  server.route('POST', '/api/auth/refresh', () => ({
    body: { access_token: access, refresh_token: 'fresh-refresh', expires_at: inMinutes(expiresInMinutes) },
  }));
}

beforeEach(() => {
  page = resetClientState();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('request pipeline', () => {
  it('sends the bearer, JSON body and the session language, overriding a caller lang', async () => {
    setAuthTokens('access-1', 'refresh-1', inMinutes(60));
    appSession.language = 'de';
    server.route('POST', '/api/things', (req) => ({ status: 201, body: { data: { echoed: JSON.parse(req.body) } } }));

    const response = await client.post('/api/things', { a: 1 }, { params: { lang: 'ja', page: 2, tags: ['x', 'y'] } });

    expect(response.status).toBe(201);
    expect(unwrapData(response.body)).toEqual({ echoed: { a: 1 } });
    const [req] = server.requests;
    expect(req?.headers.authorization).toBe('Bearer access-1');
    expect(req?.headers['content-type']).toBe('application/json');
    expect(req?.query.getAll('lang')).toEqual(['de']);
    expect(req?.query.get('page')).toBe('2');
    expect(req?.query.getAll('tags')).toEqual(['x', 'y']);
  });

  it('reads the base URL for every request', async () => {
    server.route('GET', '/api/ping', () => ({ body: { ok: true } }));
    const other = await startTestServer();
    other.route('GET', '/api/ping', () => ({ body: { other: true } }));
    try {
      expect((await client.get('/api/ping')).body).toEqual({ ok: true });
      vi.stubEnv('VITE_API_BASE_URL', `${other.url}/`);
      expect((await client.get('/api/ping')).body).toEqual({ other: true });
    } finally {
      await other.close();
    }
  });

  it.each([
    ['/api/auth/login'],
    ['/api/auth/signup'],
    ['/api/auth/refresh'],
    ['/api/auth/forgot-password'],
    ['/api/auth/login/verify-mfa'],
  ])('open path %s gets no bearer and never triggers a refresh', async (path) => {
    setAuthTokens('expiring', 'refresh-1', inMinutes(1));
    refreshAnswers();
    server.route('POST', path, () => ({ body: { ok: true } }));

    await client.post(path, {});

    expect(server.requests.map((r) => r.path)).toEqual([path]);
    expect(bearerOf(path)).toEqual([undefined]);
  });

  it('sends without refresh and without bearer once signed out', async () => {
    setAuthTokens('old', 'refresh-1', inMinutes(-5));
    setAuthToken(null);
    refreshAnswers();
    server.route('GET', '/api/classes', () => ({ body: [] }));

    await client.get('/api/classes');

    expect(refreshCalls()).toHaveLength(0);
    expect(bearerOf('/api/classes')).toEqual([undefined]);
  });
});

describe('proactive refresh', () => {
  it.each([
    ['expires in two minutes', 2, 1],
    ['already expired', -10, 1],
    ['expires in ten minutes', 10, 0],
  ])('token that %s: %i refresh call(s)', async (_label, minutes, expectedRefreshes) => {
    setAuthTokens('old-access', 'refresh-1', inMinutes(minutes));
    refreshAnswers();
    server.route('GET', '/api/me', () => ({ body: {} }));

    await client.get('/api/me');

    expect(refreshCalls()).toHaveLength(expectedRefreshes);
    expect(bearerOf('/api/me')).toEqual([expectedRefreshes ? 'Bearer fresh-access' : 'Bearer old-access']);
  });

  it('twenty concurrent requests share one refresh and all carry the new token', async () => {
    installHostBridge(createCredentialBridge().bridge);
    setAuthTokens('old-access', 'refresh-1', inMinutes(2));
    server.route('POST', '/api/auth/refresh', () => ({
      delayMs: 50,
      body: { access_token: 'shared-access', refresh_token: 'r2', expires_at: inMinutes(60) },
    }));
    server.route('GET', '/api/items', () => ({ body: { data: [] } }));

    await Promise.all(Array.from({ length: 20 }, (_, i) => client.get('/api/items', { params: { i } })));

    expect(refreshCalls()).toHaveLength(1);
    expect(refreshCalls()[0]?.headers.authorization).toBe('Bearer refresh-1');
    expect(refreshCalls()[0]?.body).toBe('{}');
    expect(bearerOf('/api/items')).toEqual(Array(20).fill('Bearer shared-access'));
    expect(useAuthStore.getState().token).toBe('shared-access');
  });

  it('retries a failing refresh twice, warns, and sends the request anyway', async () => {
    setAuthTokens('old-access', 'refresh-1', inMinutes(1));
    server.route('POST', '/api/auth/refresh', () => ({ status: 502, body: { message: 'bad gateway' } }));
    server.route('GET', '/api/me', () => ({ body: { ok: true } }));

    const response = await client.get('/api/me');

    expect(response.body).toEqual({ ok: true });
    expect(refreshCalls()).toHaveLength(3);
    expect(bearerOf('/api/me')).toEqual(['Bearer old-access']);
    expect(console.warn).toHaveBeenCalledWith('[Token] Refresh failed (status=502), will retry');
    expect(console.warn).toHaveBeenCalledWith('[Token] Proactive refresh failed after retries');
    expect(appSession.refreshInFlight).toBeNull();
  });

  it('in a browser refreshes on the cookie alone and saves no token', async () => {
    // Even a refresh token handed over (an older service answers with one) is dropped.
    setAuthTokens('old-access', 'offered-refresh', inMinutes(1));
    server.route('POST', '/api/auth/refresh', () => ({
      body: { access_token: 'a2', refresh_token: 'r2', expires_at: inMinutes(60) },
    }));
    server.route('GET', '/api/me', () => ({ body: {} }));

    await client.get('/api/me');

    expect(refreshCalls()[0]?.headers.authorization).toBeUndefined();
    expect(bearerOf('/api/me')).toEqual(['Bearer a2']);
    expect(appSession).toMatchObject({ accessToken: 'a2', refreshToken: null });
    expect(useAuthStore.getState()).toMatchObject({ token: 'a2', refreshToken: null, hasCookieSession: true });
    const record = JSON.parse(window.localStorage.getItem('veltra-auth-storage') ?? '{}');
    expect(record).toEqual({ version: 0, state: { isLoggingOut: false, hasCookieSession: true } });
    for (const token of ['a2', 'r2', 'offered-refresh']) expect(JSON.stringify(window.localStorage)).not.toContain(token);
  });
});

describe('refresh on the desktop host', () => {
  it.each([
    ['a new refresh token replaces the saved one', 'r-new', 'r-new'],
    ['an answer without one keeps the saved one', undefined, 'r-old'],
  ])('%s', async (_label, answered, saved) => {
    const { bridge, entries } = createCredentialBridge();
    installHostBridge(bridge);
    useAuthStore.getState().setTokens('a-old', 'r-old', inMinutes(1));
    server.route('POST', '/api/auth/refresh', () => ({
      body: { access_token: 'a-new', refresh_token: answered, expires_at: inMinutes(60) },
    }));
    server.route('GET', '/api/me', () => ({ body: {} }));

    await client.get('/api/me');

    expect(refreshCalls()[0]?.headers.authorization).toBe('Bearer r-old');
    expect(appSession.refreshToken).toBe(saved);
    await vi.waitFor(() =>
      expect(JSON.parse(entries.get('veltra-auth-storage') ?? '{}').state).toMatchObject({
        token: 'a-new',
        refreshToken: saved,
      }),
    );
    expect(window.localStorage.getItem('veltra-auth-storage')).toBeNull();
  });
});

describe('401 replay', () => {
  it('refreshes once and replays the request with the new bearer', async () => {
    setAuthTokens('stale', 'refresh-1', inMinutes(30));
    refreshAnswers('renewed');
    server.route('GET', '/api/profile', (req) =>
      req.headers.authorization === 'Bearer renewed' ? { body: { data: { id: 1 } } } : { status: 401, body: {} },
    );

    const response = await client.get('/api/profile');

    expect(unwrapData(response.body)).toEqual({ id: 1 });
    expect(bearerOf('/api/profile')).toEqual(['Bearer stale', 'Bearer renewed']);
    expect(refreshCalls()).toHaveLength(1);
  });

  it('returns a second 401 to the caller instead of replaying again', async () => {
    setAuthTokens('stale', 'refresh-1', inMinutes(30));
    refreshAnswers('renewed');
    server.route('GET', '/api/profile', () => ({ status: 401, body: { message: '' } }));

    const error = await apiFailureOf(client.get('/api/profile'));

    expect(error).toEqual({ status: 401, message: 'Session expired. Please log in again.' });
    expect(server.requests.filter((r) => r.path === '/api/profile')).toHaveLength(2);
    expect(refreshCalls()).toHaveLength(1);
  });

  it.each([
    ['a service message', { message: 'Identifiants invalides' }, 'Identifiants invalides'],
    ['an empty message', { message: '' }, 'Session expired. Please log in again.'],
  ])('a 401 from the login call with %s is not replayed', async (_label, body, expected) => {
    setAuthTokens('stale', 'refresh-1', inMinutes(30));
    refreshAnswers();
    server.route('POST', '/api/auth/login', () => ({ status: 401, body }));

    const error = await apiFailureOf(client.post('/api/auth/login', { login: 'a', password: 'b' }));

    expect(error).toEqual({ status: 401, message: expected });
    expect(refreshCalls()).toHaveLength(0);
  });

  it('does not replay without a session', async () => {
    server.route('GET', '/api/public', () => ({ status: 401, body: {} }));
    const error = await apiFailureOf(client.get('/api/public'));
    expect(error.status).toBe(401);
    expect(refreshCalls()).toHaveLength(0);
  });

  it('passes a failing refresh to the caller unchanged', async () => {
    setAuthTokens('stale', 'refresh-1', inMinutes(30));
    server.route('POST', '/api/auth/refresh', () => ({ status: 500, body: {} }));
    server.route('GET', '/api/profile', () => ({ status: 401, body: {} }));

    const error = await failureOf(client.get('/api/profile'));

    expect(error).toBeInstanceOf(TokenRefreshError);
    expect(error).toMatchObject({ status: 500 });
  });
});

describe('refused refresh', () => {
  it.each([[401], [403]])('a refresh answered %i signs out once, whatever the number of callers', async (status) => {
    setAuthTokens('stale', 'refresh-1', inMinutes(30));
    useAuthStore.setState({ token: 'stale', refreshToken: 'refresh-1' });
    useProfileStore.getState().setUser({ id: 3, user_roles: [{ academy_id: 7, role: 'student', status: 'validated' }] });
    queryClient.setQueryData(['mfa-status'], { mfa_enabled: true });
    server.route('POST', '/api/auth/refresh', () => ({ status, body: {} }));
    server.route('GET', '/api/profile', () => ({ status: 401, body: {} }));

    const failures = await Promise.all([1, 2, 3].map(() => failureOf(client.get('/api/profile'))));

    for (const failure of failures) expect(failure).toMatchObject({ status });
    expect(refreshCalls()).toHaveLength(1);
    expect(page.alerts).toEqual([
      {
        title: 'Session Expired',
        message: 'Your session has expired. Please log in again.',
        buttons: [{ text: 'OK' }],
      },
    ]);
    expect(page.locations).toEqual(['/login']);
    expect(useAuthStore.getState()).toMatchObject({ token: null, refreshToken: null, expiresAt: null });
    expect(useProfileStore.getState().user).toBeNull();
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(appSession.loggedOut).toBe(true);
    expect(appSession.accessToken).toBeNull();
  });

  it.each([
    // The desktop still holds its refresh token, so the 401 meets the logged-out flag.
    ['on the desktop', true, 'Already logged out'],
    // A browser holds nothing renewable any more: the 401 reaches the caller.
    ['in a browser', false, 'Session expired. Please log in again.'],
  ])('stops the proactive retries once the session is refused %s', async (_label, desktop, message) => {
    if (desktop) installHostBridge(createCredentialBridge().bridge);
    setAuthTokens('stale', 'refresh-1', inMinutes(1));
    server.route('POST', '/api/auth/refresh', () => ({ status: 403, body: {} }));
    server.route('GET', '/api/me', () => ({ status: 401, body: {} }));

    // The request still goes out, without a bearer, and is not replayed.
    const error = await failureOf(client.get('/api/me'));

    expect(refreshCalls()).toHaveLength(1);
    expect(error).toMatchObject({ message });
    expect(bearerOf('/api/me')).toEqual([undefined]);
    expect(page.alerts).toHaveLength(1);
  });
});

describe('failures become ApiError', () => {
  it.each([
    ['a readable message', 400, { message: 'Le nom est obligatoire.' }, 'Le nom est obligatoire.'],
    ['error as a string', 409, { error: 'Déjà inscrit' }, 'Déjà inscrit'],
    ['error.message', 422, { error: { message: 'Date invalide' } }, 'Date invalide'],
    ['a transport text', 404, { message: 'Request failed with status 404' }, 'The requested item does not exist or is no longer available.'],
    ['no body', 503, undefined, 'The service is temporarily unavailable. Please try again in a few minutes.'],
    ['a status without text', 418, { message: '' }, 'An error occurred. Please try again.'],
    ['a non-JSON body', 500, '<html>oops</html>', 'A technical error occurred. Please try again later.'],
  ])('%s (status %i)', async (_label, status, body, message) => {
    server.route('GET', '/api/x', () => ({ status, body }));
    expect(await apiFailureOf(client.get('/api/x'))).toEqual({ status, message });
  });

  it('passes per-field errors through', async () => {
    const errors = { email: ['taken'] };
    server.route('POST', '/api/x', () => ({ status: 422, body: { message: 'Invalid', errors } }));
    expect(await apiFailureOf(client.post('/api/x', {}))).toEqual({ status: 422, message: 'Invalid', errors });
  });

  it('passes the error code through', async () => {
    server.route('POST', '/api/x', () => ({ status: 403, body: { message: 'Subscription required', code: 'subscription_required' } }));
    expect(await apiFailureOf(client.post('/api/x', {}))).toMatchObject({ status: 403, code: 'subscription_required' });
  });

  it('turns a time-out into status 500 with the time-out text', async () => {
    const impatient = new ApiClient({ timeoutMs: 100 });
    server.route('GET', '/api/slow', () => ({ delayMs: 600, body: {} }));
    expect(await apiFailureOf(impatient.get('/api/slow'))).toEqual({
      status: 500,
      message: 'The request took too long. Please try again.',
    });
  });

  it('times out an answer whose body stalls', async () => {
    const impatient = new ApiClient({ timeoutMs: 150 });
    server.route('GET', '/api/stalled', () => ({ stallBody: true }));
    expect(await apiFailureOf(impatient.get('/api/stalled'))).toEqual({
      status: 500,
      message: 'The request took too long. Please try again.',
    });
  });

  it.each([
    ['a dropped connection', 'drop'],
    ['a closed port', 'closed'],
  ])('turns %s into status 500 with the network text', async (_label, kind) => {
    if (kind === 'drop') {
      server.route('GET', '/api/x', () => ({ drop: true }));
    } else {
      const gone = await startTestServer();
      await gone.close();
      vi.stubEnv('VITE_API_BASE_URL', gone.url);
    }
    expect(await apiFailureOf(client.get('/api/x'))).toEqual({
      status: 500,
      message: 'Unable to connect to the server. Check your internet connection.',
    });
  });
});
