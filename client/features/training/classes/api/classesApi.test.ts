import { describe, expect, it } from 'vitest';
import { setAuthTokens } from '@/core/api/session';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { classesApi } from '@/features/training/classes/api/classesApi';

const server = withTestServer();

function signedIn() {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
}

describe('the classes family on the wire', () => {
  it.each([
    ['nothing', {}, ''],
    ['a window', { startDate: '2026-01-01', endDate: '2026-02-01' }, 'start_date=2026-01-01&end_date=2026-02-01'],
    ['a page', { page: 2, perPage: 20, ratedFilter: 'rated' }, 'page=2&per_page=20&rated_filter=rated'],
  ])('an academy’s classes with %s send only what is given', async (_label, query, expected) => {
    signedIn();
    server.route('GET', '/api/academies/4/classes', () => ({ body: { data: [{ id: 1 }] } }));
    expect(await classesApi.listForAcademy(4, query)).toEqual([{ id: 1 }]);
    const sent = new URLSearchParams(server.requests[0]?.query);
    sent.delete('lang');
    expect(sent.toString()).toBe(expected);
  });

  it.each([
    ['the listed shape', { data: { assistants: [{ userId: 5 }], total: 1 } }, { assistants: [{ userId: 5 }], total: 1 }],
    ['assistants named by id, no total', { assistants: [{ id: 6 }] }, { assistants: [{ id: 6, userId: 6 }], total: 1 }],
    ['an empty body', null, { assistants: [], total: 0 }],
  ])('assistants in %s read with userId and a total', async (_label, body, expected) => {
    signedIn();
    server.route('GET', '/api/classes/9/assistant-professors', () => ({ body }));
    expect(await classesApi.assistants(9)).toEqual(expected);
  });

  it('a rule’s class is cancelled with its reason in the body, and materialised by its start', async () => {
    signedIn();
    server.route('DELETE', '/api/academies/4/recurrence-rules/3/classes/9', () => ({ status: 204 }));
    server.route('PUT', '/api/academies/4/recurrence-rules/3/classes', () => ({ body: { data: { id: 9 } } }));
    await classesApi.cancelRuleClass(4, 3, 9, 'Rain');
    expect(await classesApi.materialise(4, 3, '2026-01-05T18:00:00.000Z')).toEqual({ id: 9 });
    expect(server.requests.map((request) => JSON.parse(request.body))).toEqual([{ reason: 'Rain' }, { class_date: '2026-01-05T18:00:00.000Z' }]);
  });
});
