import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { useAuthStore } from '@/core/stores/authStore';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';
import { resetClientState, type PageObserver } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import type { Reply } from '@/tests/testServer';
import { AuthProvider } from '@/features/accounts/auth/AuthProvider';
import { SecuritySection } from '@/features/accounts/components/SecuritySection';
import { SplitSignInLayout, TAGLINE_INTERVAL_MS, TAGLINE_SWAP_DELAY_MS } from '@/features/accounts/components/SplitSignInLayout';
import { LoginScreen } from '@/features/accounts/screens/LoginScreen';
import { MfaSetupScreen } from '@/features/accounts/screens/MfaSetupScreen';
import { MfaVerifyScreen } from '@/features/accounts/screens/MfaVerifyScreen';

const server = withTestServer({ language: 'en' });
let page: PageObserver;

beforeEach(() => {
  page = resetClientState();
  useAuthStore.setState({ isInitializing: false, isHydrated: true });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Location() {
  const location = useLocation();
  return <output data-testid="location">{location.pathname + location.search}</output>;
}

function renderAt(path: string, routes: Record<string, ReactNode>) {
  return render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <AuthProvider>
          <Routes>
            {Object.entries(routes).map(([routePath, element]) => (
              <Route key={routePath} path={routePath} element={element} />
            ))}
            <Route path="*" element={<p>elsewhere</p>} />
          </Routes>
          <Location />
        </AuthProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });
const location = () => screen.getByTestId('location').textContent;
const requestsTo = (path: string) => server.requests.filter((request) => request.path === path);

describe('login screen', () => {
  it('checks the fields before sending anything', async () => {
    renderAt('/login', { '/login': <LoginScreen /> });
    type(screen.getByLabelText('Email'), 'not-an-address');
    fireEvent.click(screen.getByRole('button', { name: 'Log in' }));
    expect(await screen.findByText('Invalid email')).toBeTruthy();
    expect(screen.getByText('Password is required')).toBeTruthy();
    expect(server.requests).toEqual([]);
  });

  it('links to recovery with the typed address, encoded', () => {
    renderAt('/login', { '/login': <LoginScreen /> });
    const link = () => screen.getByRole('link', { name: 'Forgot password?' }).getAttribute('href');
    expect(link()).toBe('/forgot-password');
    type(screen.getByLabelText('Email'), ' a+b@x.io ');
    expect(link()).toBe('/forgot-password?email=a%2Bb%40x.io');
  });

  it('shows the failure in the error line and clears it on the next attempt', async () => {
    let answer: Reply = { status: 401, body: { message: 'Incorrect email or password.' } };
    server.route('POST', '/api/auth/login', () => answer);
    renderAt('/login', { '/login': <LoginScreen /> });
    type(screen.getByLabelText('Email'), ' owner@example.test ');
    type(screen.getByLabelText('Password'), 'wrong');
    fireEvent.click(screen.getByRole('button', { name: 'Log in' }));
    expect((await screen.findByTestId('login-error')).textContent).toBe('Incorrect email or password');
    expect(JSON.parse(requestsTo('/api/auth/login')[0]!.body)).toEqual({ login: 'owner@example.test', password: 'wrong' });

    answer = { status: 401, body: { message: 'again' }, delayMs: 100 };
    fireEvent.submit(screen.getByLabelText('Password').closest('form')!);
    expect(screen.queryByTestId('login-error')).toBeNull();
    await screen.findByTestId('login-error');
  });

  it('opens the second-factor screen with the challenge and the address', async () => {
    server.route('POST', '/api/auth/login', () => ({ body: { data: { mfa_required: true, challenge_token: 'ch 1' } } }));
    renderAt('/login', { '/login': <LoginScreen /> });
    type(screen.getByLabelText('Email'), 'owner@example.test');
    type(screen.getByLabelText('Password'), 'pw');
    fireEvent.keyDown(screen.getByLabelText('Email'), { key: 'Enter' });
    expect(document.activeElement).toBe(screen.getByLabelText('Password'));
    fireEvent.submit(screen.getByLabelText('Password').closest('form')!);
    await vi.waitFor(() => expect(location()).toBe('/mfa-verify?challengeToken=ch+1&email=owner%40example.test'));
    expect(page.locations).toEqual([]);
  });
});

describe('second-factor screen', () => {
  it('without a challenge offers only the way back', () => {
    renderAt('/mfa-verify', { '/mfa-verify': <MfaVerifyScreen /> });
    expect(screen.getByText('Invalid session. Please log in again.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to login' }).getAttribute('href')).toBe('/login');
  });

  it('submits by itself at the last digit and empties the boxes after a refusal', async () => {
    server.route('POST', '/api/auth/login/verify-mfa', () => ({ status: 401, body: { message: 'Wrong code.' } }));
    renderAt('/mfa-verify?challengeToken=ch-1&email=a%40b.c', { '/mfa-verify': <MfaVerifyScreen /> });
    const input = screen.getByTestId('code-input') as HTMLInputElement;
    type(input, '12345');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(requestsTo('/api/auth/login/verify-mfa')).toHaveLength(0);
    type(input, '123456');
    expect((await screen.findByTestId('mfa-error')).textContent).toBe('Wrong code.');
    expect(JSON.parse(requestsTo('/api/auth/login/verify-mfa')[0]!.body)).toEqual({ challenge_token: 'ch-1', mfa_code: '123456' });
    expect(input.value).toBe('');
  });

  it('backup mode empties the code and waits for eight digits', async () => {
    renderAt('/mfa-verify?challengeToken=ch-1', { '/mfa-verify': <MfaVerifyScreen /> });
    type(screen.getByTestId('code-input'), '123');
    fireEvent.click(screen.getByRole('button', { name: 'Use a backup code' }));
    const input = screen.getByTestId('code-input') as HTMLInputElement;
    expect(input.value).toBe('');
    expect(screen.getByText('Enter one of your 8-digit backup codes')).toBeTruthy();
    type(input, '123456');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(server.requests).toEqual([]);
    expect((screen.getByRole('button', { name: 'Verify' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('enrolment', () => {
  it('shows the error of a failed setup with a way out', async () => {
    server.route('POST', '/api/auth/mfa/setup', () => ({ status: 409, body: { message: 'Already enabled.' } }));
    renderAt('/mfa-setup', { '/mfa-setup': <MfaSetupScreen /> });
    expect((await screen.findByRole('alert')).textContent).toBe('Already enabled.');
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[0]!);
    expect(location()).toBe('/');
  });

  it('goes from the secret to the code to the backup codes; Done waits for the check box', async () => {
    server.route('POST', '/api/auth/mfa/setup', () => ({
      body: { data: { secret: 'JBSWY3DPEHPK3PXP', qr_code_url: 'otpauth://totp/Veltra:o?secret=JBSWY3DPEHPK3PXP', backup_codes: ['11112222', '33334444'] } },
    }));
    server.route('POST', '/api/auth/mfa/verify-setup', () => ({ body: { data: { mfa_enabled: true } } }));
    renderAt('/mfa-setup', { '/mfa-setup': <MfaSetupScreen /> });
    expect((await screen.findByTestId('mfa-secret')).textContent).toBe('JBSWY3DPEHPK3PXP');
    expect(requestsTo('/api/auth/mfa/setup')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    type(screen.getByTestId('code-input'), '654321');
    expect(await screen.findByText('11112222')).toBeTruthy();
    expect(JSON.parse(requestsTo('/api/auth/mfa/verify-setup')[0]!.body)).toEqual({ code: '654321' });
    const done = screen.getByRole('button', { name: 'Done' }) as HTMLButtonElement;
    expect(done.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText('I have saved my backup codes'));
    expect(done.disabled).toBe(false);
  });
});

describe('split sign-in layout', () => {
  it('changes the tagline every four seconds, the next one shortly after the fade', () => {
    vi.useFakeTimers();
    const { container } = render(<SplitSignInLayout>content</SplitSignInLayout>);
    const tagline = () => container.querySelector('.signin-split__tagline')!;
    expect(tagline().textContent).toBe('Everything your academy needs, in one app.');
    act(() => vi.advanceTimersByTime(TAGLINE_INTERVAL_MS));
    expect(tagline().className).toContain('signin-split__tagline--hidden');
    act(() => vi.advanceTimersByTime(TAGLINE_SWAP_DELAY_MS));
    expect(tagline().textContent).toBe('Build, manage, and grow your academy.');
    expect(tagline().className).not.toContain('hidden');
    act(() => vi.advanceTimersByTime(2 * (TAGLINE_INTERVAL_MS + 0)));
    expect(tagline().textContent).toBe('Everything your academy needs, in one app.');
  });

  it('shows only the content in a narrow window', () => {
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(767);
    const { container } = render(<SplitSignInLayout>content</SplitSignInLayout>);
    expect(container.querySelector('.signin-split__panel')).toBeNull();
    expect(screen.getByText('content')).toBeTruthy();
  });
});

describe('security section', () => {
  const owner: CurrentUser = {
    id: 1,
    user_roles: [{ academy_id: 5, role: 'owner', status: 'validated' }],
    academy: { id: 5, owner_id: 1, draft: false },
  };

  beforeEach(() => {
    // Signed in: a saved user without a session is forgotten at start-up.
    useAuthStore.getState().setTokens('access-1', 'refresh-1', '2030-01-01T00:00:00Z');
  });

  it('is absent for members who do not own the academy', () => {
    useProfileStore.getState().setUser({ ...owner, user_roles: [{ academy_id: 5, role: 'student', status: 'validated' }], academy: { id: 5, owner_id: 9 } });
    renderAt('/profil', { '/profil': <SecuritySection /> });
    expect(screen.queryByText('SECURITY')).toBeNull();
  });

  it('shows the status, recommends the second factor and opens enrolment', async () => {
    useProfileStore.getState().setUser(owner);
    server.route('GET', '/api/auth/mfa/status', () => ({ body: { data: { mfa_enabled: false, mfa_required: true } } }));
    renderAt('/profil', { '/profil': <SecuritySection /> });
    expect(await screen.findByText('Disabled')).toBeTruthy();
    expect(screen.getByText('Two-factor authentication is recommended for academy owners.')).toBeTruthy();
    fireEvent.click(screen.getByTestId('security-mfa-row'));
    expect(location()).toBe('/mfa-setup');
  });

  it('opens disabling when the second factor is on', async () => {
    useProfileStore.getState().setUser(owner);
    server.route('GET', '/api/auth/mfa/status', () => ({ body: { data: { mfa_enabled: true, mfa_required: true } } }));
    renderAt('/profil', { '/profil': <SecuritySection /> });
    expect(await screen.findByText('Enabled')).toBeTruthy();
    expect(screen.queryByText('Two-factor authentication is recommended for academy owners.')).toBeNull();
    fireEvent.click(screen.getByTestId('security-mfa-row'));
    expect(location()).toBe('/mfa-disable');
  });
});
