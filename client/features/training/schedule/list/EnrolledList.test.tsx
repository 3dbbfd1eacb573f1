import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useDesignStore } from '@/core/stores/designStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { DAY_MS, formatWall, wallAt } from '@/features/training/classes/recurrence/wallClock';
import { EnrolledList } from './EnrolledList';
import { dayHeader, localDay } from './groupByDate';

const server = withTestServer({ language: 'en' });
const VIEWER = 7;

// jsdom lays nothing out: give the list's box a height so rows are drawn.
const clientHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'clientHeight');
beforeAll(() => Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 2000 }));
afterAll(() => {
  if (clientHeight) Object.defineProperty(HTMLElement.prototype, 'clientHeight', clientHeight);
});

describe.each(['Asia/Tokyo', 'America/Sao_Paulo'])('the enrolled list of an academy in %s', (zone) => {
  /** 18:00 local, `days` from today. */
  const at = (days: number) => `${formatWall(wallAt(Date.now() + days * DAY_MS, zone)).slice(0, 10)}T18:00:00`;
  const headerOf = (days: number) => dayHeader(localDay(Date.now(), zone) + days, localDay(Date.now(), zone));

  beforeEach(() => {
    resetClientState();
    setAuthTokens('access', null, inMinutes(60));
    useProfileStore.getState().setUser({ id: VIEWER, academy_id: 4, academy: { id: 4, name: 'Demo', time_zone: zone }, user_roles: [] });
    useDesignStore.setState({ classItemDesign: 'compact' });
  });
  afterEach(() => cleanup());

  function renderList() {
    return render(
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
          <MemoryRouter>
            <EnrolledList academyId={4} zone={zone} />
          </MemoryRouter>
        </ThemeProvider>
      </QueryClientProvider>,
    );
  }

  it('keeps the viewer’s classes by day from today, and reveals the past thirty days at a time', async () => {
    const classes = [
      { id: 1, title: 'Booked tomorrow', original_date: at(1), is_enrolled: true, enrollment_status: 'booked' },
      { id: 2, title: 'Left', original_date: at(1), is_enrolled: true, enrollment_status: 'canceled' },
      { id: 3, title: 'Teaching', original_date: at(3), professor_id: VIEWER },
      { id: 4, title: 'Assisting', original_date: at(3), assistants: [{ id: VIEWER }] },
      { id: 5, title: 'Someone else’s', original_date: at(2) },
      { id: 6, title: 'Last week', original_date: at(-7), is_enrolled: true, enrollment_status: 'attended' },
      { id: 7, title: 'Long ago', original_date: at(-40), is_enrolled: true },
    ];
    server.route('GET', '/api/academies/4/classes', () => ({ body: { data: classes } }));
    renderList();

    await screen.findByText('Booked tomorrow');
    const headings = () => screen.getAllByRole('heading', { level: 3 }).map((heading) => heading.textContent);
    expect(headings()).toEqual([headerOf(1), headerOf(3)]);
    expect(screen.getByText('Teaching')).toBeTruthy();
    expect(screen.getByText('Assisting')).toBeTruthy();
    expect(screen.queryByText('Left')).toBeNull();
    expect(screen.queryByText('Someone else’s')).toBeNull();
    expect(screen.queryByText('Last week')).toBeNull();
    expect(server.requests[0]?.query.get('per_page')).toBe('1000');

    fireEvent.click(screen.getByRole('button', { name: 'Past classes' }));
    await screen.findByText('Last week');
    expect(headings()).toEqual([`${headerOf(-7)} · Past`, headerOf(1), headerOf(3)]);
    expect(screen.queryByText('Long ago')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Past classes' }));
    await screen.findByText('Long ago');
    expect(screen.queryByRole('button', { name: 'Past classes' })).toBeNull();
  });

  it('says so when the viewer has no class', async () => {
    server.route('GET', '/api/academies/4/classes', () => ({ body: { data: [{ id: 5, original_date: at(2) }] } }));
    renderList();
    await waitFor(() => expect(screen.getByText('You have no enrollments')).toBeTruthy());
  });
});
