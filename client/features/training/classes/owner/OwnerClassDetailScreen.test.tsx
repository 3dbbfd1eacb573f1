import { cleanup, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { OwnerClassDetailScreen } from '@/features/training/classes/owner/OwnerClassDetailScreen';

const server = withTestServer({ language: 'en' });

const CLASS = {
  id: 5,
  academy_id: 4,
  title: 'Fundamentals',
  status: 'normal',
  original_date: '2026-03-02T18:00:00Z',
  actual_date: null,
  duration_min: 60,
  participants_count: 3,
};

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({
    id: 1,
    academy_id: 4,
    academy: { id: 4, name: 'Demo', time_zone: 'America/New_York' },
    user_roles: [{ academy_id: 4, role: 'owner', status: 'validated' }],
  });
  server.route('GET', '/api/academies/4/users', () => ({ body: { data: [] } }));
  server.route('GET', '/api/classes/5/ratings/average', () => ({ body: { data: { average: 0, count: 0 } } }));
});

afterEach(() => cleanup());

function renderDetail() {
  return render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={['/owner/classes/5']}>
        <Routes>
          <Route path="/owner/classes/:id" element={<OwnerClassDetailScreen />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('the owner class detail', () => {
  it("reads the class's date in the academy's zone, and shows no ratings before any", async () => {
    server.route('GET', '/api/classes/5', () => ({ body: { data: CLASS } }));
    renderDetail();
    expect((await screen.findByTestId('class-detail-date')).textContent).toBe('Monday 2 March 2026');
    expect(screen.getByTestId('class-detail-time').textContent).toBe('13:00 - 14:00 (60 min)');
    expect(screen.getByTestId('class-detail-cancel')).toBeTruthy();
    expect(screen.queryByTestId('class-detail-ratings')).toBeNull();
  });

  it('shows a moved class at its new date with the banner, and a canceled one with reactivate', async () => {
    server.route('GET', '/api/classes/5', () => ({
      body: { data: { ...CLASS, status: 'canceled', actual_date: '2026-03-04T23:30:00Z' } },
    }));
    renderDetail();
    await screen.findByTestId('class-banner-canceled');
    expect(screen.getByTestId('class-detail-date').textContent).toBe('Wednesday 4 March 2026');
    expect(screen.getByTestId('class-detail-reactivate')).toBeTruthy();
    expect(screen.queryByTestId('class-detail-cancel')).toBeNull();
  });

  it('shows the ratings once some exist', async () => {
    server.route('GET', '/api/classes/5', () => ({ body: { data: CLASS } }));
    server.route('GET', '/api/classes/5/ratings/average', () => ({ body: { data: { average: 4.25, count: 2 } } }));
    renderDetail();
    expect((await screen.findByTestId('class-detail-ratings')).textContent).toContain('Ratings by student (2)');
  });

  it.each([
    ['a missing class', { status: 404, body: { message: 'Not found' } }, 'class-detail-not-found', 'Class not found'],
    ['an unreadable date', { body: { data: { ...CLASS, original_date: 'soon' } } }, 'class-detail-invalid-date', 'Invalid date for this class'],
  ])('shows %s with a way back', async (_case, reply, testId, text) => {
    server.route('GET', '/api/classes/5', () => reply);
    renderDetail();
    const state = await screen.findByTestId(testId);
    expect(state.textContent).toContain(text);
    expect(state.textContent).toContain('Back');
  });
});
