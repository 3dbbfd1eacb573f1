import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { BrowserRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { resetMapsSearchBase } from '@/core/maps/mapsSearchBase';
import { setAuthTokens } from '@/core/api/session';
import { registerScreenPaths } from '@/core/routing/screenRegistry';
import { useProfileStore } from '@/core/stores/profileStore';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { useAlertStore } from '@/core/ui/alertStore';
import { useToastStore } from '@/core/ui/toastStore';
import { AlertDialogHost } from '@/core/ui/AlertDialogHost';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { CoursePageScreen } from '@/features/training/classes/page/CoursePageScreen';
import { classShareLink } from '@/features/training/classes/page/shareClass';

const server = withTestServer({ language: 'en' });
const ACADEMY = { id: 4, name: 'Dojo', time_zone: 'Asia/Tokyo' };
const roles = (role: string) => [{ academy_id: 4, role, status: 'validated' as const }];
const inHours = (hours: number) => new Date(Date.now() + hours * 3_600_000).toISOString();
const CLASS = {
  id: 55,
  academy_id: 4,
  recurrence_rule_id: 3,
  title: 'Open mat',
  status: 'normal',
  original_date: inHours(30),
  duration_min: 60,
  professor_id: 8,
  is_enrolled: false,
  students: [{ id: 20, firstName: 'Ana', lastName: 'Lima' }],
};

function signInAs(id: number, role: string): void {
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id, user_roles: roles(role), academy: ACADEMY });
  useProfileStore.getState().setActiveAcademy(4, ACADEMY);
}

beforeEach(() => {
  resetClientState();
  server.route('GET', '/api/academies/4/users', () => ({ body: { data: [], meta: { total: 0, page: 1, per_page: 999 } } }));
  server.route('GET', '/api/classes/55', () => ({ body: { data: CLASS } }));
  server.route('GET', '/api/classes/55/assistant-professors', () => ({
    body: { data: { assistants: [{ userId: 21, firstName: 'Rui', lastName: 'Costa' }], total: 1 } },
  }));
});

afterEach(() => {
  cleanup();
  useAlertStore.setState({ queue: [] });
  useToastStore.setState({ toasts: [] });
});

function renderAt(path: string): void {
  window.history.replaceState(null, '', '/');
  window.history.pushState({ idx: 1, key: 'page' }, '', path);
  render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
        <BrowserRouter>
          <Routes>
            <Route path="/course-modal" element={<CoursePageScreen />} />
            <Route path="/" element={<p>schedule</p>} />
            <Route path="/attendance-stats/:id" element={<OpenedAt />} />
          </Routes>
        </BrowserRouter>
        </ThemeProvider>
        <AlertDialogHost />
      </QueryClientProvider>
    </StrictMode>,
  );
}

function OpenedAt() {
  const location = useLocation();
  return <p data-testid="opened-at">{location.pathname + location.search}</p>;
}

async function answer(button: string): Promise<void> {
  const dialog = await screen.findByRole('alertdialog');
  fireEvent.click(within(dialog).getByRole('button', { name: button }));
}

const writes = () => server.requests.filter((request) => request.method !== 'GET').map((request) => `${request.method} ${request.path}`);

describe('the class page', () => {
  it('stores an occurrence once, even drawn twice, and replaces its address with the class id', async () => {
    signInAs(30, 'student');
    server.route('PUT', '/api/academies/4/recurrence-rules/3/classes', () => ({ delayMs: 50, body: { data: CLASS } }));
    const start = '2026-03-10T19:00:00+09:00';
    const lengthBefore = window.history.length;
    renderAt(`/course-modal?recurrenceRuleId=3&academyId=4&date=${encodeURIComponent(start)}&title=Open%20mat&scrollTo=students`);
    expect(screen.getByTestId('class-page-occurrence')).toBeTruthy();
    await screen.findByTestId('class-page');
    expect(window.location.search).toBe('?id=55&academyId=4&scrollTo=students');
    expect(window.history.length).toBe(lengthBefore + 1);
    const stores = server.requests.filter((request) => request.method === 'PUT');
    expect(stores.map((request) => JSON.parse(request.body))).toEqual([{ class_date: start }]);
  });

  it('goes back with the service’s reason when the occurrence cannot be stored', async () => {
    signInAs(30, 'student');
    server.route('PUT', '/api/academies/4/recurrence-rules/3/classes', () => ({ status: 422, body: { message: 'No class of this rule on that date.' } }));
    renderAt('/course-modal?recurrenceRuleId=3&academyId=4&date=2026-03-10T19:00:00');
    await screen.findByText('schedule');
    expect(useToastStore.getState().toasts[0]).toMatchObject({ type: 'error', title: 'Unable to create class', message: 'No class of this rule on that date.' });
  });

  it('says what is missing without a class or an occurrence', () => {
    signInAs(30, 'student');
    renderAt('/course-modal?title=Open%20mat');
    expect(screen.getByTestId('class-page-invalid').textContent).toContain('Class information is missing.');
  });

  it('offers a student to join, and joins after asking', async () => {
    signInAs(30, 'student');
    server.route('POST', '/api/classes/55/join', () => ({ body: { data: {} } }));
    renderAt('/course-modal?id=55&academyId=4');
    const main = await screen.findByTestId('class-page-main');
    expect(main.textContent).toBe('Join class');
    expect(screen.queryByTestId('class-page-more')).toBeNull();
    fireEvent.click(main);
    await answer('Confirm');
    await waitFor(() => expect(writes()).toEqual(['POST /api/classes/55/join']));
    await waitFor(() => expect(useToastStore.getState().toasts.map((toast) => toast.title)).toContain('You are now enrolled in this class.'));
  });

  it('gives an owner the action sheet and removes an assistant after a long press', async () => {
    signInAs(7, 'owner');
    // The screens the sheet leads to, as the route table registers them.
    registerScreenPaths(['/edit-class', '/add-assistant']);
    server.route('DELETE', '/api/classes/55/assistant-professors/21', () => ({ status: 204 }));
    renderAt('/course-modal?id=55&academyId=4');
    fireEvent.click(await screen.findByTestId('class-page-more'));
    const sheet = await screen.findByTestId('class-page-actions');
    expect(within(sheet).getAllByRole('button').map((button) => button.textContent)).toEqual([
      'Edit class',
      'Manage assistant professors',
      'Cancel class',
    ]);
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('class-page-actions')).toBeNull());
    expect(document.activeElement).toBe(screen.getByTestId('class-page-more'));
    expect(window.location.pathname).toBe('/course-modal');

    const assistant = await screen.findByTestId('class-page-assistant-person');
    vi.useFakeTimers();
    try {
      fireEvent.pointerDown(assistant, { button: 0 });
      act(() => vi.advanceTimersByTime(700));
    } finally {
      vi.useRealTimers();
    }
    expect((await screen.findByRole('alertdialog')).textContent).toContain('remove Rui Costa from this class?');
    await answer('Confirm');
    await waitFor(() => expect(writes()).toEqual(['DELETE /api/classes/55/assistant-professors/21']));
  });

  it('shows the staff the attendance pills and folds the students past seven', async () => {
    const students = Array.from({ length: 9 }, (_, index) => ({ id: 100 + index, firstName: `S${index}`, lastName: 'Lee' }));
    const marks = [
      { student: { id: 100 }, status: 'attended' },
      { student: { id: 101 }, status: 'attended' },
      { student: { id: 102 }, status: 'absent' },
    ];
    server.route('GET', '/api/classes/55', () => ({ body: { data: { ...CLASS, students, student_classes: marks } } }));
    signInAs(7, 'owner');
    renderAt('/course-modal?id=55&academyId=4');
    const card = await screen.findByTestId('class-page-students');
    expect(within(card).getByRole('heading').textContent).toBe('Enrolled students (9)');
    expect(within(card).getByText('2 present')).toBeTruthy();
    expect(within(card).getByText('1 absent')).toBeTruthy();
    expect(within(card).getByText('6 not marked')).toBeTruthy();
    expect(within(card).getAllByTestId('class-page-student-person')).toHaveLength(7);
    fireEvent.click(within(card).getByRole('button', { name: '+2 others' }));
    expect(within(card).getAllByTestId('class-page-student-person')).toHaveLength(9);
    fireEvent.click(within(card).getByRole('button', { name: 'reduce' }));
    expect(within(card).getAllByTestId('class-page-student-person')).toHaveLength(7);
  });

  it('shows a student no attendance of others', async () => {
    server.route('GET', '/api/classes/55', () => ({ body: { data: { ...CLASS, student_classes: [{ student: { id: 20 }, status: 'attended' }] } } }));
    signInAs(30, 'student');
    renderAt('/course-modal?id=55&academyId=4');
    const card = await screen.findByTestId('class-page-students');
    expect(within(card).queryByText(/present/)).toBeNull();
    expect(card.querySelector('.cp-dot')).toBeNull();
  });

  it.each([
    ['the staff open a student’s statistics from the students card', 7, 'owner', '/attendance-stats/20?academyId=4&name=Ana%20Lima'],
    ['a member opens his own from the link', 30, 'student', '/attendance-stats/30?academyId=4'],
  ])('%s', async (_label, userId, role, opened) => {
    registerScreenPaths(['/attendance-stats/:id']);
    signInAs(userId, role);
    renderAt('/course-modal?id=55&academyId=4');
    const card = await screen.findByTestId('class-page-students');
    if (role === 'student') {
      // A member's strip opens nothing: the link is his only way in.
      expect(within(card).getByTestId('class-page-student-person').tagName).toBe('SPAN');
      fireEvent.click(within(card).getByRole('button', { name: 'My statistics' }));
    } else {
      expect(within(card).queryByTestId('class-page-my-stats')).toBeNull();
      fireEvent.click(within(card).getByTestId('class-page-student-person'));
    }
    expect((await screen.findByTestId('opened-at')).textContent).toBe(opened);
  });

  describe('the location card', () => {
    const DOJO = {
      id: 9,
      name: 'Main dojo',
      formatted_address: '12 Rue de la Roquette, 75011 Paris, France',
      description: 'Through the courtyard.',
      is_primary: true,
    };
    const withAddress = (address: unknown) =>
      server.route('GET', '/api/classes/55', () => ({ body: { data: { ...CLASS, address_id: address ? 9 : null, address } } }));

    beforeEach(() => {
      resetMapsSearchBase();
      server.route('GET', '/api/config', () => ({ body: { data: { mapsSearchUrl: 'http://maps.test/search/' } } }));
    });

    it('shows where the class meets and opens the maps search for its address', async () => {
      withAddress(DOJO);
      const open = vi.spyOn(window, 'open').mockImplementation(() => null);
      signInAs(30, 'student');
      renderAt('/course-modal?id=55&academyId=4');
      const card = await screen.findByTestId('class-page-location');
      expect(within(card).getByRole('heading').textContent?.trim()).toBe('Main dojo');
      expect(within(card).getByText('12 Rue de la Roquette, 75011 Paris, France')).toBeTruthy();
      expect(within(card).getByText('Through the courtyard.')).toBeTruthy();
      fireEvent.click(within(card).getByRole('button', { name: 'Directions' }));
      await waitFor(() =>
        expect(open).toHaveBeenCalledWith('http://maps.test/search/?api=1&query=12%20Rue%20de%20la%20Roquette%2C%2075011%20Paris%2C%20France', '_blank', 'noopener,noreferrer'),
      );
    });

    it('says there is no address when the place has none written', async () => {
      withAddress({ ...DOJO, formatted_address: '  ' });
      const open = vi.spyOn(window, 'open').mockImplementation(() => null);
      signInAs(30, 'student');
      renderAt('/course-modal?id=55&academyId=4');
      fireEvent.click(within(await screen.findByTestId('class-page-location')).getByRole('button', { name: 'Directions' }));
      expect((await screen.findByRole('alertdialog')).textContent).toContain('No address available');
      expect(open).not.toHaveBeenCalled();
    });

    it.each([
      ['no address', null],
      ['an address with neither name nor text', { id: 9, name: '', formatted_address: '' }],
    ])('is absent for a class with %s', async (_label, address) => {
      withAddress(address);
      signInAs(30, 'student');
      renderAt('/course-modal?id=55&academyId=4');
      await screen.findByTestId('class-page-assistants');
      expect(screen.queryByTestId('class-page-location')).toBeNull();
    });
  });

  it('links a shared class by its id', () => {
    expect(classShareLink(55, 'https://app.example/')).toBe('https://app.example/course-modal?id=55');
  });
});
