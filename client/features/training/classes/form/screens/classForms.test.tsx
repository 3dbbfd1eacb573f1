import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { BrowserRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import type { UserRoleStatus } from '@/core/stores/profileTypes';
import { useAlertStore } from '@/core/ui/alertStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { usePickerSelection } from '@/features/training/classes/form/pickerSelection';
import { AddAssistantScreen } from '@/features/training/classes/form/screens/AddAssistantScreen';
import { ClassEditScreen } from '@/features/training/classes/form/screens/ClassEditScreen';
import { ProfessorSelectorScreen } from '@/features/training/classes/form/screens/ProfessorSelectorScreen';
import { RuleFormScreen } from '@/features/training/classes/form/screens/RuleFormScreen';

const server = withTestServer({ language: 'en' });
const RULES = '/api/academies/4/recurrence-rules';
// The academy keeps its timetable in New York, whatever the device's zone.
const ACADEMY = { id: 4, name: 'Dojo', time_zone: 'America/New_York', sports: [{ id: 1, name: 'Jiu-Jitsu', slug: 'bjj' }] };
const role = (status: UserRoleStatus, name = 'student') => [{ academy_id: 4, role: name, status }];
const MEMBERS = [
  { id: 7, firstName: 'Olga', lastName: 'Owner', email: 'olga@dojo.test', user_roles: role('validated', 'owner') },
  { id: 8, firstName: 'Carla', lastName: 'Dias', email: 'carla@dojo.test', user_roles: role('validated', 'professor') },
  { id: 9, firstName: 'Paulo', lastName: 'Pending', email: 'paulo@dojo.test', user_roles: role('pending_for_approval') },
];

beforeEach(() => {
  resetClientState();
  usePickerSelection.getState().clear();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id: 7, user_roles: role('validated', 'owner'), academy: ACADEMY });
  useProfileStore.getState().setActiveAcademy(4, ACADEMY);
  server.route('GET', '/api/academies/4/users', () => ({ body: { data: MEMBERS, meta: { total: 3, page: 1, per_page: 999 } } }));
});

afterEach(() => {
  cleanup();
  useAlertStore.setState({ queue: [] });
});

/** The screens under a browser history, so that going back returns to the form's own entry. */
function renderAt(path: string): void {
  window.history.replaceState(null, '', '/');
  window.history.pushState({ idx: 1, key: 'start' }, '', path);
  const routes = (
    <Routes>
      <Route path="/class-form" element={<RuleFormScreen />} />
      <Route path="/edit-class" element={<ClassEditScreen />} />
      <Route path="/professor-selector" element={<ProfessorSelectorScreen />} />
      <Route path="/add-assistant" element={<AddAssistantScreen />} />
      <Route path="/" element={<p>home</p>} />
    </Routes>
  );
  const wrap = (children: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <BrowserRouter>{children}</BrowserRouter>
    </QueryClientProvider>
  );
  render(wrap(routes));
}

const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
const sentBodies = (method: string, path: string) =>
  server.requests.filter((request) => request.method === method && request.path === path).map((request) => JSON.parse(request.body) as Record<string, unknown>);

describe('rule form', () => {
  it('puts emptied interval and duration back on blur and words the interval help by its number', async () => {
    renderAt('/class-form');
    await screen.findByTestId('rule-form');
    fireEvent.change(field('interval'), { target: { value: '' } });
    fireEvent.blur(field('interval'));
    fireEvent.change(field('durationMin'), { target: { value: '' } });
    fireEvent.blur(field('durationMin'));
    expect(field('interval').value).toBe('1');
    expect(field('durationMin').value).toBe('90');

    fireEvent.change(field('frequency'), { target: { value: 'monthly' } });
    expect(screen.getByTestId('rule-interval-help').textContent).toBe('The class takes place every 1 month');
    fireEvent.change(field('interval'), { target: { value: '2' } });
    expect(screen.getByTestId('rule-interval-help').textContent).toBe('The class takes place every 2 months');
    expect(screen.queryByTestId('rule-weekdays')).toBeNull();
  });

  it('shows what is missing under the fields and sends nothing', async () => {
    renderAt('/class-form');
    await screen.findByTestId('rule-form');
    fireEvent.click(screen.getByTestId('rule-submit'));
    await screen.findByText('Title is required');
    screen.getByText('Select at least one day for weekly recurrence');
    screen.getByText('End date is required');
    fireEvent.click(screen.getByLabelText('Number of occurrences'));
    fireEvent.change(field('count'), { target: { value: '0' } });
    fireEvent.click(screen.getByTestId('rule-submit'));
    await screen.findByText('Number of occurrences must be greater than 0');
    expect(sentBodies('POST', RULES)).toEqual([]);
  });

  it("creates a weekly rule whose start and end day are read in the academy's zone, then closes", async () => {
    server.route('POST', RULES, () => ({ status: 201, body: { data: { id: 31 } } }));
    renderAt('/class-form');
    await screen.findByTestId('rule-form');
    fireEvent.change(field('title'), { target: { value: 'Evening fundamentals' } });
    fireEvent.change(field('startDate'), { target: { value: '2030-03-04T19:00' } });
    fireEvent.click(screen.getByRole('button', { name: 'Wednesday' }));
    fireEvent.click(screen.getByRole('button', { name: 'Monday' }));
    fireEvent.change(field('untilDay'), { target: { value: '2030-06-30' } });
    expect(screen.getByTestId('rule-preview-count').textContent).toMatch(/^\d+ occurrences generated$/);
    fireEvent.click(screen.getByTestId('rule-submit'));

    await screen.findByText('home');
    const [body] = sentBodies('POST', RULES);
    expect(body).toMatchObject({
      title: 'Evening fundamentals',
      frequency: 'weekly',
      by_day: ['MO', 'WE'],
      // 19:00 in New York in winter; the whole of 30 June (summer time) may still hold classes.
      start_date: '2030-03-05T00:00:00.000Z',
      until: '2030-07-01T03:59:59.999Z',
      duration_min: 90,
    });
    expect(body).not.toHaveProperty('count');
  });

  it('takes back its values with the professor and assistants chosen in the pickers', async () => {
    renderAt('/class-form');
    await screen.findByTestId('rule-form');
    fireEvent.change(field('title'), { target: { value: 'No-gi' } });

    fireEvent.click(screen.getByTestId('rule-professor-pick'));
    const picker = await screen.findByTestId('professor-selector');
    await within(picker).findByText('Carla Dias');
    expect(within(picker).getAllByTestId('professor-row').map((row) => row.textContent)).toEqual([
      'Olga OwnerOwner',
      'Carla DiasProfessor',
      'Paulo PendingStudent',
    ]);
    fireEvent.click(within(picker).getByText('Carla Dias'));

    await screen.findByTestId('rule-form');
    expect(field('title').value).toBe('No-gi');
    await waitFor(() => expect(screen.getByTestId('rule-professor-names').textContent).toBe('Carla Dias'));

    fireEvent.click(screen.getByTestId('rule-assistants-pick'));
    const assistants = await screen.findByTestId('add-assistant');
    await within(assistants).findByText('Olga Owner');
    // Validated members only, and not the professor.
    expect(within(assistants).getAllByTestId('assistant-row')).toHaveLength(1);
    expect(within(assistants).getByTestId('add-assistant-save').textContent).toBe('No changes');
    fireEvent.click(within(assistants).getByRole('checkbox'));
    expect(within(assistants).getByTestId('add-assistant-save').textContent).toBe('Save (+1)');
    fireEvent.click(within(assistants).getByTestId('add-assistant-save'));

    await screen.findByTestId('rule-form');
    await waitFor(() => expect(screen.getByTestId('rule-assistants-names').textContent).toBe('Olga Owner'));
    expect(field('title').value).toBe('No-gi');

    // The professor can be taken off again.
    fireEvent.click(screen.getByTestId('rule-professor-pick'));
    fireEvent.click(await screen.findByTestId('professor-clear'));
    await screen.findByTestId('rule-form');
    await waitFor(() => expect(screen.getByTestId('rule-professor-names').textContent).toBe('No professor'));
    expect(screen.getByTestId('rule-assistants-names').textContent).toBe('Olga Owner');
  });

  it('goes where it was asked to after a create', async () => {
    server.route('POST', RULES, () => ({ status: 201, body: { data: { id: 32 } } }));
    renderAt('/class-form?redirectTo=%2Fadd-assistant');
    await screen.findByTestId('rule-form');
    fireEvent.change(field('title'), { target: { value: 'Open mat' } });
    fireEvent.change(field('frequency'), { target: { value: 'daily' } });
    fireEvent.click(screen.getByLabelText('No end date'));
    fireEvent.click(screen.getByTestId('rule-submit'));
    await screen.findByTestId('add-assistant');
    expect(window.location.pathname).toBe('/add-assistant');
    const [body] = sentBodies('POST', RULES);
    expect(body).not.toHaveProperty('by_day');
    expect(body).not.toHaveProperty('until');
    expect(body).not.toHaveProperty('count');
  });

  it('edits a counted rule in the count mode, asks before clearing its sport, and keeps sending count only', async () => {
    server.route('GET', RULES, () => ({
      body: {
        data: [
          { id: 12, title: 'Kids', frequency: 'weekly', interval: 1, start_date: '2030-01-07T17:30:00', by_day: ['TU', 'MO'], count: 10, duration_min: 45, sport_id: 1 },
        ],
      },
    }));
    server.route('PUT', `${RULES}/12`, () => ({ status: 422, body: { message: 'This sport is not offered by the academy.' } }));
    renderAt('/class-form?ruleId=12&isEdit=true');
    await waitFor(() => expect(field('title')?.value).toBe('Kids'));
    expect(field('count').value).toBe('10');
    expect(field('untilDay')).toBeNull();
    expect(screen.getByRole('button', { name: 'Monday' }).getAttribute('aria-pressed')).toBe('true');

    expect(field('sportId').value).toBe('1');
    const clearSport = async (answer: 'Cancel' | 'Confirm') => {
      fireEvent.change(field('sportId'), { target: { value: '' } });
      await waitFor(() => expect(useAlertStore.getState().queue[0]?.title).toBe('Remove sport'));
      const dialog = useAlertStore.getState().queue[0]!;
      act(() => useAlertStore.getState().answer(dialog.buttons.find((button) => button.text === answer)));
    };
    await clearSport('Cancel');
    await waitFor(() => expect(field('sportId').value).toBe('1'));
    await clearSport('Confirm');
    await waitFor(() => expect(field('sportId').value).toBe(''));

    fireEvent.change(field('title'), { target: { value: 'Kids club' } });
    fireEvent.click(screen.getByTestId('rule-submit'));
    await waitFor(() => expect(useAlertStore.getState().queue[0]?.message).toBe('This sport is not offered by the academy.'));
    const [body] = sentBodies('PUT', `${RULES}/12`);
    expect(body).toMatchObject({ title: 'Kids club', sport_id: null, count: 10, by_day: ['MO', 'TU'], start_date: '2030-01-07T22:30:00.000Z' });
    expect(body).not.toHaveProperty('until');
    // A failed save keeps the form open.
    expect(screen.getByTestId('rule-form')).toBeTruthy();
  });
});

describe('single-class edit', () => {
  it('moves a moved class back to its scheduled date: status "normal" and no date', async () => {
    server.route('GET', '/api/classes/55', () => ({
      body: {
        data: {
          id: 55,
          title: 'Open mat',
          description: '',
          status: 'moved',
          original_date: '2030-05-04T11:00:00-04:00',
          actual_date: '2030-05-05T11:00:00-04:00',
          professor_id: 8,
          materials: [{ id: 3 }],
        },
      },
    }));
    server.route('PUT', '/api/classes/55', () => ({ body: { data: { id: 55 } } }));
    renderAt('/edit-class?id=55');
    await waitFor(() => expect(field('date')?.value).toBe('2030-05-05T11:00'));
    screen.getByTestId('class-edit-scheduled');
    expect(screen.queryByTestId('class-edit-moved-info')).toBeNull();

    fireEvent.click(screen.getByText('Reset to original date'));
    expect(field('date').value).toBe('2030-05-04T11:00');
    screen.getByText('Changing the date will notify enrolled students.');
    fireEvent.click(screen.getByTestId('class-edit-submit'));

    await waitFor(() => expect(useAlertStore.getState().queue[0]?.message).toBe('Class updated successfully'));
    const [body] = sentBodies('PUT', '/api/classes/55');
    expect(body).toMatchObject({ status: 'normal', title: 'Open mat', professor_id: 8, materials: [3] });
    expect(body).not.toHaveProperty('actual_date');
    act(() => useAlertStore.getState().answer(useAlertStore.getState().queue[0]?.buttons[0]));
    await screen.findByText('home');
  });

  it('refuses a title that is too short', async () => {
    server.route('GET', '/api/classes/56', () => ({
      body: { data: { id: 56, title: 'Seminar', status: 'normal', original_date: '2030-05-04T11:00:00-04:00' } },
    }));
    renderAt('/edit-class?id=56');
    await waitFor(() => expect(field('title')?.value).toBe('Seminar'));
    fireEvent.change(field('title'), { target: { value: 'Se' } });
    fireEvent.click(screen.getByTestId('class-edit-submit'));
    await screen.findByText('Title must be at least 3 characters');
    expect(sentBodies('PUT', '/api/classes/56')).toEqual([]);
  });
});
