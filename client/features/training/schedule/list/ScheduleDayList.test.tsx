import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useDesignStore } from '@/core/stores/designStore';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { useProfileStore } from '@/core/stores/profileStore';
import { useAlertStore } from '@/core/ui/alertStore';
import { useToastStore } from '@/core/ui/toastStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { classKeys } from '@/features/training/classes/api/classKeys';
import type { ClassRecord, ScheduleItem } from '@/features/training/classes/recurrence/types';
import { instantOfText } from '@/features/training/classes/recurrence/wallClock';
import { ScheduleDayList } from './ScheduleDayList';

const server = withTestServer({ language: 'en' });
const ZONE = 'America/Sao_Paulo';
const NOW = instantOfText('2026-03-10T12:00:00', ZONE)!;
const VIEWER = 7;
const WINDOW = classKeys.window(4, 'a', 'b', 100);

const stored = (id: number, fields: Record<string, unknown> = {}): ScheduleItem =>
  ({ id, academy_id: 4, isJoined: true, title: `Class ${id}`, original_date: '2026-03-10T19:00:00', duration_min: 60, ...fields }) as ScheduleItem;
const occurrence: ScheduleItem = {
  occurrenceKey: 'rule_3_2026-03-10',
  recurrence_rule_id: 3,
  title: 'Open mat',
  description: undefined,
  start_date: '2026-03-10T18:00:00',
  end_date: '2026-03-10T19:00:00',
  duration_min: 60,
  academy_id: 4,
  isJoined: false,
  recurrence_rule: { id: 3, frequency: 'weekly', interval: 1, start_date: '2026-01-06T18:00:00', professor: { id: 2, firstName: 'Ana', lastName: 'Lima' } },
};

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id: VIEWER, academy_id: 4, academy: { id: 4, name: 'Demo', time_zone: ZONE }, user_roles: [] });
  useAlertStore.setState({ queue: [] });
  useToastStore.setState({ toasts: [] });
  useDesignStore.setState({ classItemDesign: 'classic' });
  // Keep cached lists without a screen watching them, as the schedule's screens would.
  queryClient.setQueryDefaults([], { gcTime: Infinity });
});
afterEach(() => cleanup());

function dayList(entries: readonly object[], isLoading = false) {
  return (
    <QueryClientProvider client={queryClient}>
      <ThemeProvider>
        <MemoryRouter>
          <ScheduleDayList date="2026-03-10" entries={entries as ScheduleItem[]} zone={ZONE} academyId={4} isLoading={isLoading} now={NOW} />
        </MemoryRouter>
      </ThemeProvider>
    </QueryClientProvider>
  );
}

const renderDay = (entries: readonly object[], isLoading = false) => render(dayList(entries, isLoading));

/** What the rows sent besides reading (they read the member list for names). */
const writes = () => server.requests.filter((request) => request.method !== 'GET');

const row = (title: string) => screen.getByRole('article', { name: title });

/** Answers the front dialog with the button of that text. */
async function answerDialog(text: string) {
  await waitFor(() => expect(useAlertStore.getState().queue.length).toBeGreaterThan(0));
  const dialog = useAlertStore.getState().queue[0]!;
  act(() => useAlertStore.getState().answer(dialog.buttons.find((button) => button.text === text)));
  return dialog;
}

describe('a day of the schedule', () => {
  it('shows each entry with its action, in French under the day, in the academy’s zone', () => {
    renderDay([
      occurrence,
      stored(10, { max_capacity: 2, participants_count: 2 }),
      stored(11, { is_enrolled: true, enrollment_status: 'canceled', max_capacity: 5, participants_count: 1 }),
      stored(12, { is_enrolled: true, enrollment_status: 'booked', need_rating: false, professors: [{ id: 2, firstName: 'Ana', lastName: 'Lima' }, { id: 3, firstName: 'Rui', lastName: 'Sá' }] }),
      stored(13, { professor_id: VIEWER, status: 'canceled' }),
      stored(14, { original_date: '2026-03-10T08:00:00', is_enrolled: true, enrollment_status: 'attended', need_rating: true }),
      { id: 1, name: 'Veltra Open', city: 'Lyon', date: '2026-03-10' },
    ]);
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Mardi 10 mars 2026');
    expect(within(row('Open mat')).getByRole('button', { name: 'Enroll' })).toBeTruthy();
    expect(row('Open mat').textContent).toContain('6:00 PM – 7:00 PM');
    expect(row('Open mat').textContent).toContain('Ana Lima');
    expect(within(row('Class 10')).queryByRole('button', { name: 'Enroll' })).toBeNull();
    expect(row('Class 10').textContent).toContain('2/2');
    expect(row('Class 10').textContent).toContain('Full');
    // A canceled booking does not stop the viewer from joining again.
    expect(within(row('Class 11')).getByRole('button', { name: 'Enroll' })).toBeTruthy();
    expect(row('Class 12').textContent).toContain('Ana Lima, Rui Sá');
    expect(row('Class 12').textContent).toContain('Enrolled');
    expect(row('Class 13').textContent).toContain('Canceled');
    expect(row('Class 13').textContent).toContain('Instructor');
    expect(row('Class 14').textContent).toContain('Completed');
    expect(row('Class 14').textContent).toContain('To rate');
    expect(screen.getByText('Veltra Open')).toBeTruthy();
  });

  it('names a professor given by id only from the academy’s member list', async () => {
    server.route('GET', '/api/academies/4/users', () => ({ body: { data: [{ id: 2, firstName: 'Ana', lastName: 'Lima' }], meta: { total: 1 } } }));
    renderDay([stored(10, { professor_id: 2 }), stored(11, { professor_id: 99 })]);
    await waitFor(() => expect(row('Class 10').textContent).toContain('Ana Lima'));
    expect(row('Class 11').textContent).toContain('Prof unassigned');
  });

    it('shows placeholders while loading and a sentence for an empty day', () => {
    const { container, rerender } = renderDay([], true);
    expect(container.querySelectorAll('.class-item--placeholder')).toHaveLength(7);
    rerender(dayList([]));
    expect(screen.getByText('No events scheduled for today')).toBeTruthy();
  });

  it('the compact design shows the same facts in a shorter row', () => {
    useDesignStore.setState({ classItemDesign: 'compact' });
    renderDay([stored(10, { max_capacity: 8, participants_count: 3 })]);
    expect(row('Class 10').className).toContain('class-item--compact');
    expect(row('Class 10').textContent).toContain('3/8');
    expect(within(row('Class 10')).getByRole('button', { name: 'Enroll' })).toBeTruthy();
  });
});

describe('enrolling from a row', () => {
  it('an occurrence is stored in the academy first, then joined, and the viewer is told', async () => {
    server.route('PUT', '/api/academies/4/recurrence-rules/3/classes', () => ({ body: { data: { id: 40 } } }));
    server.route('POST', '/api/classes/40/join', () => ({ status: 204 }));
    renderDay([occurrence]);

    fireEvent.click(within(row('Open mat')).getByRole('button', { name: 'Enroll' }));
    const confirm = await answerDialog('Confirm');

    expect([confirm.title, confirm.message]).toEqual(['Join class', 'Do you want to join this class?']);
    await waitFor(() => expect(useToastStore.getState().toasts.map((toast) => toast.title)).toEqual(['You are now enrolled in this class.']));
    expect(writes().map((request) => `${request.method} ${request.path} ${request.body}`)).toEqual([
      'PUT /api/academies/4/recurrence-rules/3/classes {"class_date":"2026-03-10T18:00:00"}',
      'POST /api/classes/40/join ',
    ]);
  });

  it('declining the question sends nothing', async () => {
    renderDay([stored(10)]);
    fireEvent.click(within(row('Class 10')).getByRole('button', { name: 'Enroll' }));
    await answerDialog('Cancel');
    expect(writes()).toEqual([]);
  });

  it('a refused join puts the row back and shows the service’s message', async () => {
    const list: ClassRecord[] = [{ id: 10, original_date: '2026-03-10T19:00:00', is_enrolled: false }];
    queryClient.setQueryData(WINDOW, list);
    let seenDuringCall: unknown;
    server.route('POST', '/api/classes/10/join', () => {
      seenDuringCall = queryClient.getQueryData<ClassRecord[]>(WINDOW)?.[0]?.is_enrolled;
      return { status: 409, body: { message: 'This class is full.' } };
    });
    renderDay([stored(10)]);

    fireEvent.click(within(row('Class 10')).getByRole('button', { name: 'Enroll' }));
    await answerDialog('Confirm');

    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts[0]).toMatchObject({ type: 'error', title: 'Unable to join the class', message: 'This class is full.' });
    expect(seenDuringCall).toBe(true);
    expect(queryClient.getQueryData(WINDOW)).toEqual(list);
  });

  it.each([
    ['the class needs a subscription', { code: 'subscription_required' }, 'Subscription required', 'This class requires an active subscription.'],
    ['the academy is inactive (code in the details)', { errors: { code: ['academy_subscription_required'] } }, 'Academy inactive', undefined],
  ])('a 403 because %s shows its alert', async (_label, fields, title, message) => {
    server.route('POST', '/api/classes/10/join', () => ({ status: 403, body: { message: 'Forbidden', ...fields } }));
    renderDay([stored(10)]);

    fireEvent.click(within(row('Class 10')).getByRole('button', { name: 'Enroll' }));
    await answerDialog('Confirm');

    await waitFor(() => expect(useAlertStore.getState().queue).toHaveLength(1));
    const alert = useAlertStore.getState().queue[0]!;
    expect(alert.title).toBe(title);
    if (message) expect(alert.message).toBe(message);
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it('a failed materialise says the class could not be created and joins nothing', async () => {
    server.route('PUT', '/api/academies/4/recurrence-rules/3/classes', () => ({ status: 422, body: { message: 'Invalid class date' } }));
    renderDay([occurrence]);
    fireEvent.click(within(row('Open mat')).getByRole('button', { name: 'Enroll' }));
    await answerDialog('Confirm');
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts[0]).toMatchObject({ title: 'Unable to create the class', message: 'Invalid class date' });
    expect(writes().map((request) => request.method)).toEqual(['PUT']);
  });
});
