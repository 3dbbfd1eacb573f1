import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode, type ReactNode } from 'react';
import { BrowserRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AuthContext, type AuthContextValue } from '@/core/auth/authContext';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { registerScreenPaths } from '@/core/routing/screenRegistry';
import { AlertDialogHost } from '@/core/ui/AlertDialogHost';
import { useAlertStore } from '@/core/ui/alertStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { QrDisplayScreen } from '@/features/training/attendance/QrDisplayScreen';
import { ValidateAttendanceScreen } from '@/features/training/attendance/ValidateAttendanceScreen';

const server = withTestServer({ language: 'en' });
const TOKEN = 'AQAAAAcAAAAAZ3c7-t_9abcdefghijklmnopqrstuvwx';

function auth(signedIn: boolean): AuthContextValue {
  const none = () => Promise.resolve();
  return {
    login: () => Promise.resolve({ kind: 'signedIn' }),
    logout: none,
    refreshUserProfile: none,
    refreshToken: none,
    user: signedIn ? ({ id: 20 } as AuthContextValue['user']) : null,
    isLoading: false,
    isInitializing: false,
    isAuthenticated: signedIn,
  };
}

function renderAt(path: string, screenElement: ReactNode, signedIn = true): void {
  window.history.replaceState(null, '', '/');
  window.history.pushState({ idx: 1, key: 'page' }, '', path);
  render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <AuthContext.Provider value={auth(signedIn)}>
          <BrowserRouter>
            <Routes>
              <Route path={new URL(path, 'http://x').pathname} element={screenElement} />
              <Route path="/login" element={<p>sign in</p>} />
              <Route path="/" element={<p>schedule</p>} />
            </Routes>
          </BrowserRouter>
        </AuthContext.Provider>
        <AlertDialogHost />
      </QueryClientProvider>
    </StrictMode>,
  );
}

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  registerScreenPaths(['/login']);
});

afterEach(() => {
  cleanup();
  useAlertStore.setState({ queue: [] });
});

const validateCalls = () => server.requests.filter((request) => request.path === '/api/classes/attendance/validate');

describe('the check-in link', () => {
  it('signed out, it keeps the link for after sign-in and opens the sign-in screen without checking in', async () => {
    renderAt(`/validate-attendance?token=${TOKEN}`, <ValidateAttendanceScreen />, false);
    await screen.findByText('sign in');
    expect(window.localStorage.getItem('@veltra_academy:pending_deeplink')).toBe(`/validate-attendance?token=${TOKEN}`);
    expect(validateCalls()).toHaveLength(0);
  });

  it('checks in once, even when rendered twice, and shows the class and the service message', async () => {
    server.route('POST', '/api/classes/attendance/validate', () => ({ body: { data: { message: 'Welcome on the mat', class_id: 9, class_title: 'Open mat' } } }));
    renderAt(`/validate-attendance?token=${TOKEN}`, <ValidateAttendanceScreen />);
    await screen.findByText('Attendance validated!');
    expect(screen.getByText('Open mat')).toBeTruthy();
    expect(screen.getByText('Welcome on the mat')).toBeTruthy();
    expect(validateCalls()).toHaveLength(1);
    expect(JSON.parse(validateCalls()[0]!.body)).toEqual({ token: TOKEN });
  });

  it.each([
    [409, { message: 'Code expired', code: 'qr_token_expired' }, 'This QR code has expired'],
    [409, { message: 'Your attendance was already recorded' }, 'Your attendance has already been validated'],
    [409, { message: 'Présence déjà validée' }, 'Your attendance has already been validated'],
    [400, { message: 'Strange refusal' }, 'Strange refusal'],
  ])('a %i refusal %j reads %j', async (status, body, text) => {
    server.route('POST', '/api/classes/attendance/validate', () => ({ status, body }));
    renderAt(`/validate-attendance?token=${TOKEN}`, <ValidateAttendanceScreen />);
    await screen.findByText('Validation failed');
    expect(screen.getByTestId('validate-message').textContent).toBe(text);
    expect(validateCalls()).toHaveLength(1);
  });

  it('without a token it says the link is invalid and asks nothing', async () => {
    renderAt('/validate-attendance', <ValidateAttendanceScreen />);
    await screen.findByText('Missing token');
    expect(validateCalls()).toHaveLength(0);
  });
});

describe('the code display', () => {
  const active = {
    has_active_token: true,
    token: { token_id: 7, token: TOKEN, qr_url: `https://app.example/validate-attendance?token=${TOKEN}`, expires_at: new Date(Date.now() + 90_000).toISOString(), usage_count: 3 },
  };

  it('generates with the chosen validity when no code is active', async () => {
    let body = '';
    server.route('GET', '/api/classes/9/attendance/qr-token', () => ({ body: { data: { has_active_token: false, token: null } } }));
    server.route('POST', '/api/classes/9/attendance/qr-token', (request) => {
      body = request.body;
      return { status: 201, body: { data: active.token } };
    });
    renderAt('/qr-attendance-display?classId=9&classTitle=Open%20mat', <QrDisplayScreen />);
    fireEvent.click(await screen.findByText('30 min'));
    fireEvent.click(screen.getByText('Generate QR Code'));
    await waitFor(() => expect(JSON.parse(body || '{}')).toEqual({ expires_in_minutes: 30 }));
  });

  it.each([
    ['Keep active', 0],
    ['Deactivate and close', 1],
  ])('closing with an active code asks; %s closes and deactivates %i time(s)', async (button, deletes) => {
    server.route('GET', '/api/classes/9/attendance/qr-token', () => ({ body: { data: active } }));
    server.route('DELETE', '/api/classes/9/attendance/qr-token/7', () => ({ status: 404, body: { message: 'gone' } }));
    renderAt('/qr-attendance-display?classId=9&classTitle=Open%20mat', <QrDisplayScreen />);
    await screen.findByTestId('qr-display-active');
    expect(screen.getByTestId('qr-scan-count').textContent).toBe('3');
    await act(async () => {
      fireEvent.click(screen.getByTestId('qr-display-close'));
    });
    const dialog = await screen.findByRole('alertdialog');
    expect(within(dialog).getByText('A QR code is currently active. What would you like to do?')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: button }));
    // Closed even when deactivating failed.
    await screen.findByText('schedule');
    expect(server.requests.filter((request) => request.method === 'DELETE')).toHaveLength(deletes);
  });
});
