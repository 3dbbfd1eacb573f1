import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { GraduationPathDetailScreen } from '@/features/training/screens/GraduationPathDetailScreen';

const server = withTestServer({ language: 'en' });
const BASE = '/api/academies/4/graduation-paths';
const initialWidth = window.innerWidth;

function setWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { value: width, configurable: true, writable: true });
}

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id: 1, user_roles: [{ academy_id: 4, role: 'owner', status: 'validated' }] });
  server.route('GET', '/api/sports', () => ({ body: { data: [] } }));
  server.route('GET', `${BASE}/9/stats`, () => ({ body: { data: { qualifiedStudents: 1, totalStudents: 2, percentage: 50 } } }));
  server.route('GET', `${BASE}/9/students`, () => ({ body: { data: [], meta: { total: 0, page: 1, perPage: 20 } } }));
});

afterEach(() => {
  cleanup();
  setWidth(initialWidth);
});

function renderDetail() {
  return render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={['/owner/graduation-paths/9']}>
        <Routes>
          <Route path="/owner/graduation-paths/:id" element={<GraduationPathDetailScreen />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('graduation path detail', () => {
  it.each([
    ['a phone', 400],
    ['a desktop', 1400],
  ])('names every button on %s', async (_label, width) => {
    setWidth(width);
    server.route('GET', `${BASE}/9`, () => ({ body: { data: { id: 9, name: 'Blue belt', active: true, criteria: [] } } }));
    renderDetail();
    await screen.findByText('Blue belt', { selector: 'strong' });
    const unnamed = screen.getAllByRole('button').filter((button) => !button.textContent?.trim() && !button.getAttribute('aria-label'));
    expect(unnamed).toEqual([]);
  });

  it('shows a path whose criteria the service left out', async () => {
    server.route('GET', `${BASE}/9`, () => ({ body: { data: { id: 9, name: 'Blue belt', active: true, criteria: null } } }));
    renderDetail();
    await screen.findByText('Blue belt', { selector: 'strong' });
    await waitFor(() => expect(screen.getByTestId('path-stats')).toBeTruthy());
  });
});
