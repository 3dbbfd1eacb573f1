import { cleanup, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import type { UserRole } from '@/core/stores/profileTypes';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { OwnerMenuScreen } from '@/features/academy/owner/OwnerMenuScreen';

const server = withTestServer({ language: 'en' });

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  server.route('GET', '/api/academies/4', () => ({ body: { data: { id: 4, name: 'Demo' } } }));
});

afterEach(() => cleanup());

function renderMenu(roles: UserRole[]) {
  useProfileStore.getState().setUser({ id: 1, academy_id: roles[0]?.academy_id ?? null, user_roles: roles });
  return render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={['/owner']}>
        <OwnerMenuScreen />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('the management tab', () => {
  it('gives an owner the content rows, each leading to its screen', () => {
    renderMenu([{ academy_id: 4, role: 'owner', status: 'validated' }]);
    expect(screen.getByText('Content')).toBeTruthy();
    expect(screen.getByTestId('owner-menu-classes').getAttribute('href')).toBe('/owner/classes');
    expect(screen.getByTestId('owner-menu-classes').textContent).toContain('My Classes');
    expect(screen.getByTestId('owner-menu-graduation-paths').getAttribute('href')).toBe('/owner/graduation-paths');
    expect(screen.getByTestId('owner-menu-graduation-paths').textContent).toContain('Manage belt promotion criteria');
  });

  it('tells a professor that no section is open to the role yet', () => {
    renderMenu([{ academy_id: 4, role: 'professor', status: 'validated' }]);
    expect(screen.getByTestId('owner-menu-none')).toBeTruthy();
    expect(screen.queryByTestId('owner-menu-classes')).toBeNull();
  });

  it.each([
    ['pending_for_approval', 'pending-view'],
    ['blocked', 'blocked-view'],
  ] as const)('shows the membership view while the membership is %s', (status, view) => {
    renderMenu([{ academy_id: 4, role: 'owner', status }]);
    expect(screen.getByTestId(view)).toBeTruthy();
    expect(screen.queryByTestId('owner-menu-classes')).toBeNull();
  });

  it('shows the no-academy status card without an active academy', () => {
    renderMenu([]);
    expect(screen.getByTestId('owner-no-academy').textContent).toContain('No associated academy');
  });
});
