// The professor and assistant pickers opened from a class page: they write to
// the class themselves, in the order the service needs.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { BrowserRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { useToastStore } from '@/core/ui/toastStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { AddAssistantScreen } from '@/features/training/classes/form/screens/AddAssistantScreen';
import { ProfessorSelectorScreen } from '@/features/training/classes/form/screens/ProfessorSelectorScreen';

const server = withTestServer({ language: 'en' });
const ACADEMY = { id: 4, name: 'Dojo', time_zone: 'Europe/Paris' };
const validated = (role: string) => [{ academy_id: 4, role, status: 'validated' as const }];
const MEMBERS = [
  { id: 7, firstName: 'Olga', lastName: 'Owner', user_roles: validated('owner') },
  { id: 8, firstName: 'Carla', lastName: 'Dias', user_roles: validated('professor') },
  { id: 9, firstName: 'Ana', lastName: 'Lima', user_roles: validated('student') },
  { id: 10, firstName: 'Rui', lastName: 'Costa', user_roles: validated('student') },
  { id: 11, firstName: 'Leo', lastName: 'Sá', user_roles: validated('student') },
];
const CLASS = '/api/classes/55';

beforeEach(() => {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
  useProfileStore.getState().setUser({ id: 7, user_roles: validated('owner'), academy: ACADEMY });
  useProfileStore.getState().setActiveAcademy(4, ACADEMY);
  server.route('GET', '/api/academies/4/users', () => ({ body: { data: MEMBERS, meta: { total: MEMBERS.length, page: 1, per_page: 999 } } }));
});

afterEach(() => {
  cleanup();
  useToastStore.setState({ toasts: [] });
});

function renderAt(path: string): void {
  window.history.replaceState(null, '', '/');
  window.history.pushState({ idx: 1, key: 'page' }, '', path);
  render(
    <QueryClientProvider client={queryClient}>
      <BrowserRouter>
        <Routes>
          <Route path="/professor-selector" element={<ProfessorSelectorScreen />} />
          <Route path="/add-assistant" element={<AddAssistantScreen />} />
          <Route path="/" element={<p>class page</p>} />
        </Routes>
      </BrowserRouter>
    </QueryClientProvider>,
  );
}

const writes = () => server.requests.filter((request) => request.method !== 'GET').map((request) => `${request.method} ${request.path} ${request.body}`);
const toastTitles = () => useToastStore.getState().toasts.map((toast) => toast.title);

describe('the assistant picker on a class', () => {
  it('removes the dropped assistants one by one, then adds the new ones in one call, and says so', async () => {
    server.route('DELETE', `${CLASS}/assistant-professors/9`, () => ({ status: 204 }));
    server.route('DELETE', `${CLASS}/assistant-professors/10`, () => ({ status: 204 }));
    server.route('POST', `${CLASS}/assistant-professors/bulk`, () => ({ status: 201, body: { data: {} } }));
    renderAt('/add-assistant?classId=55&academyId=4&existingAssistantIds=9,10&professorId=8');
    const picker = await screen.findByTestId('add-assistant');
    await waitFor(() => expect(within(picker).getAllByTestId('assistant-row')).toHaveLength(4));
    const row = (name: string) => within(picker).getByText(name).closest('label') as HTMLElement;
    fireEvent.click(within(row('Ana Lima')).getByRole('checkbox'));
    fireEvent.click(within(row('Rui Costa')).getByRole('checkbox'));
    fireEvent.click(within(row('Leo Sá')).getByRole('checkbox'));
    expect(within(picker).getByTestId('add-assistant-save').textContent).toBe('Save (+1 -2)');
    fireEvent.click(within(picker).getByTestId('add-assistant-save'));
    await screen.findByText('class page');
    expect(writes()).toEqual([
      `DELETE ${CLASS}/assistant-professors/9 `,
      `DELETE ${CLASS}/assistant-professors/10 `,
      `POST ${CLASS}/assistant-professors/bulk {"userIds":[11]}`,
    ]);
    expect(toastTitles()).toEqual(['Assistants updated: 1 added, 2 removed.']);
  });

  it('stays open with the reason when a removal is refused, and adds nobody', async () => {
    server.route('DELETE', `${CLASS}/assistant-professors/9`, () => ({ status: 403, body: { message: 'Only the staff manage assistants.' } }));
    renderAt('/add-assistant?classId=55&academyId=4&existingAssistantIds=9&professorId=8');
    const picker = await screen.findByTestId('add-assistant');
    await waitFor(() => expect(within(picker).getAllByTestId('assistant-row')).toHaveLength(4));
    fireEvent.click(within(within(picker).getByText('Ana Lima').closest('label') as HTMLElement).getByRole('checkbox'));
    fireEvent.click(within(within(picker).getByText('Leo Sá').closest('label') as HTMLElement).getByRole('checkbox'));
    fireEvent.click(within(picker).getByTestId('add-assistant-save'));
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts[0]).toMatchObject({ type: 'error', title: 'Unable to update assistants', message: 'Only the staff manage assistants.' });
    expect(writes()).toEqual([`DELETE ${CLASS}/assistant-professors/9 `]);
    expect(screen.getByTestId('add-assistant')).toBeTruthy();
  });
});

describe('the professor picker on a class', () => {
  const pick = async (name: string) => {
    renderAt('/professor-selector?classId=55&academyId=4&currentProfessorId=8');
    const picker = await screen.findByTestId('professor-selector');
    const row = await within(picker).findByText(name);
    fireEvent.click(row.closest('button') as HTMLElement);
  };

  it.each([
    ['a member who did not assist', 'Rui Costa', 10, [], 'Professor updated successfully.'],
    ['an assistant, taken off the assistants', 'Ana Lima', 9, [`DELETE ${CLASS}/assistant-professors/9 `], 'Professor updated successfully.'],
  ])('sends %s as professor_id', async (_case, name, id, after, toast) => {
    server.route('GET', `${CLASS}/assistant-professors`, () => ({ body: { data: { assistants: [{ userId: 9 }], total: 1 } } }));
    server.route('PUT', CLASS, () => ({ body: { data: { id: 55, professor_id: id } } }));
    server.route('DELETE', `${CLASS}/assistant-professors/9`, () => ({ status: 204 }));
    await pick(name);
    await screen.findByText('class page');
    expect(writes()).toEqual([`PUT ${CLASS} {"professor_id":${id}}`, ...after]);
    expect(toastTitles()).toEqual([toast]);
  });

  it('says the duplicate is left when the assistant cannot be taken off', async () => {
    server.route('GET', `${CLASS}/assistant-professors`, () => ({ body: { data: { assistants: [{ userId: 9 }], total: 1 } } }));
    server.route('PUT', CLASS, () => ({ body: { data: { id: 55, professor_id: 9 } } }));
    server.route('DELETE', `${CLASS}/assistant-professors/9`, () => ({ status: 404, body: { message: 'Not an assistant.' } }));
    await pick('Ana Lima');
    await screen.findByText('class page');
    expect(toastTitles()).toEqual(['Professor updated. Note: please manually remove the duplicate assistant.']);
  });

  it('stays open with the reason when the class refuses the professor', async () => {
    server.route('GET', `${CLASS}/assistant-professors`, () => ({ body: { data: { assistants: [], total: 0 } } }));
    server.route('PUT', CLASS, () => ({ status: 422, body: { message: 'The professor must be a validated member.' } }));
    await pick('Rui Costa');
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts[0]).toMatchObject({ title: 'Unable to change professor', message: 'The professor must be a validated member.' });
    expect(screen.getByTestId('professor-selector')).toBeTruthy();
  });
});
