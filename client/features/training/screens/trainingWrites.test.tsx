import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { useAlertStore } from '@/core/ui/alertStore';
import { useToastStore } from '@/core/ui/toastStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { GraduationFormScreen } from '@/features/training/screens/GraduationFormScreen';
import { GraduationPathFormScreen } from '@/features/training/screens/GraduationPathFormScreen';

const server = withTestServer({ language: 'en' });
const PATHS = '/api/academies/4/graduation-paths';

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id: 7, user_roles: [{ academy_id: 4, role: 'owner', status: 'validated' }] });
  server.route('GET', '/api/sports', () => ({ body: { data: [{ id: 1, name: 'Jiu-Jitsu', slug: 'bjj', canGraduate: true }] } }));
  server.route('GET', '/api/sports/bjj/grades', () => ({
    body: { data: [{ id: 30, code: 'Blue', name: 'Blue belt', primaryColor: '#00f', sortOrder: 2, isChildGrade: false }] },
  }));
});

afterEach(() => {
  cleanup();
  useToastStore.setState({ toasts: [] });
  useAlertStore.setState({ queue: [] });
});

function renderAt(path: string, screenElement: ReactNode) {
  const route = path.split('?')[0] ?? path;
  return render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={route} element={screenElement} />
          <Route path="/" element={<p>home</p>} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('a refused write is shown the way its screen asks', () => {
  it('graduation form: an error toast titled for the action, with the service’s field messages', async () => {
    server.route('POST', '/api/users/7/graduations/bjj', () => ({
      status: 422,
      body: { message: 'The provided data is not valid.', errors: { dateAwarded: ['The date is in the future'] } },
    }));
    renderAt('/graduation-form?userId=7&sportId=1&beltColor=Blue&dateAwarded=2026-01-05', <GraduationFormScreen />);
    const belt = await screen.findByLabelText('Belt');
    await waitFor(() => expect(belt.hasAttribute('disabled')).toBe(false), { timeout: 5000 });

    fireEvent.click(screen.getByTestId('graduation-submit'));

    await waitFor(() =>
      expect(useToastStore.getState().toasts).toMatchObject([
        { type: 'error', title: 'Unable to add graduation', message: 'The provided data is not valid.\nThe date is in the future' },
      ]),
    );
    expect(screen.getByTestId('graduation-form')).toBeTruthy();
  });

  it('path form: an alert with the service’s message, the form kept open', async () => {
    server.route('GET', PATHS, () => ({ body: { data: [] } }));
    server.route('POST', PATHS, () => ({ status: 403, body: { message: '' } }));
    renderAt('/graduation-path-form', <GraduationPathFormScreen />);
    await screen.findByRole('option', { name: 'Jiu-Jitsu' }, { timeout: 5000 });
    fireEvent.change(screen.getByLabelText('Sport'), { target: { value: '1' } });
    await screen.findByRole('option', { name: 'Blue belt' }, { timeout: 5000 });
    fireEvent.change(screen.getByLabelText('Target belt'), { target: { value: '30' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Blue promotion' } });

    fireEvent.click(screen.getByTestId('path-submit'));

    await waitFor(() =>
      expect(useAlertStore.getState().queue).toMatchObject([
        { title: 'Error', message: "You don't have the required permissions for this action.", buttons: [{ text: 'OK' }] },
      ]),
    );
    expect(server.requests.filter((request) => request.method === 'POST')).toHaveLength(1);
    expect(screen.getByTestId('path-form')).toBeTruthy();
  });
});
