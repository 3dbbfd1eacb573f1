import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { BrowserRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { AlertDialogHost } from '@/core/ui/AlertDialogHost';
import { useAlertStore } from '@/core/ui/alertStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { CourseDetailScreen } from '@/features/training/classes/page/courses/CourseDetailScreen';
import { CoursesScreen } from '@/features/training/classes/page/courses/CoursesScreen';

const server = withTestServer({ language: 'en' });
const ACADEMY = { id: 4, name: 'Dojo', time_zone: 'Europe/Paris' };
const CLASSES = [
  { id: 2, academy_id: 4, title: 'Evening', status: 'normal', start_time: '2030-03-12T18:00:00Z', end_time: '2030-03-12T19:00:00Z', students: [] },
  { id: 1, academy_id: 4, title: 'Morning', status: 'normal', start_time: '2030-03-12T08:00:00Z', end_time: '2030-03-12T09:00:00Z', students: [{ id: 30, firstName: 'Ana', lastName: 'Lima' }] },
  { id: 3, academy_id: 4, title: 'Next day', status: 'normal', start_time: '2030-03-13T08:00:00Z', students: [] },
];

function signInAs(id: number, role: string): void {
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id, user_roles: [{ academy_id: 4, role, status: 'validated' }], academy: ACADEMY });
  useProfileStore.getState().setActiveAcademy(4, ACADEMY);
}

beforeEach(() => {
  resetClientState();
  server.route('GET', '/api/academies/4/classes', () => ({ body: { data: CLASSES } }));
  server.route('GET', '/api/classes/1', () => ({ body: { data: CLASSES[1] } }));
});

afterEach(() => {
  cleanup();
  useAlertStore.setState({ queue: [] });
});

function renderAt(path: string): void {
  window.history.replaceState(null, '', '/');
  window.history.pushState({ idx: 1, key: 'courses' }, '', path);
  render(
    <QueryClientProvider client={queryClient}>
      <BrowserRouter>
        <Routes>
          <Route path="/courses" element={<CoursesScreen />} />
          <Route path="/courses/:id" element={<CourseDetailScreen />} />
        </Routes>
      </BrowserRouter>
      <AlertDialogHost />
    </QueryClientProvider>,
  );
}

describe('the simple class pages', () => {
  it('list the classes by day with French headers, mark the viewer’s, and open one', async () => {
    signInAs(30, 'student');
    renderAt('/courses');
    await screen.findAllByTestId('courses-day');
    const days = screen.getAllByTestId('courses-day');
    expect(days.map((day) => day.querySelector('h2')?.textContent)).toEqual(['mardi 12 mars', 'mercredi 13 mars']);
    const items = within(days[0] as HTMLElement).getAllByTestId('courses-item');
    expect(items.map((item) => item.querySelector('strong')?.textContent)).toEqual(['Morning', 'Evening']);
    expect(items[0]?.textContent).toContain('Enrolled');
    expect(items[1]?.textContent).not.toContain('Enrolled');
    fireEvent.click(items[0] as HTMLElement);
    await screen.findByTestId('course-detail');
    expect(window.location.pathname).toBe('/courses/1');
    expect(screen.queryByTestId('course-detail-cancel')).toBeNull();
  });

  it('let the staff cancel a class with a status update after asking', async () => {
    signInAs(7, 'owner');
    server.route('PUT', '/api/classes/1', () => ({ body: { data: { ...CLASSES[1], status: 'canceled' } } }));
    renderAt('/courses/1');
    expect((await screen.findByTestId('course-detail')).textContent).toContain('mardi 12 mars 2030');
    fireEvent.click(screen.getByTestId('course-detail-cancel'));
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Cancel class' }));
    await waitFor(() =>
      expect(server.requests.filter((request) => request.method === 'PUT').map((request) => JSON.parse(request.body))).toEqual([{ status: 'canceled' }]),
    );
  });
});
