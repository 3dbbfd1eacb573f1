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

  it.each([
    ['a short first page', [2], 1, 2],
    ['full pages, then a short one', [3, 3, 1], 3, 7],
    ['full pages, then an empty one', [3, 3, 0], 3, 6],
  ])('a window with %s is read page after page', async (_label, sizes, _perPage, total) => {
    signedIn();
    let next = 1;
    server.route('GET', '/api/academies/4/classes', (request) => {
      const page = Number(request.query.get('page'));
      const data = Array.from({ length: sizes[page - 1] ?? 0 }, () => ({ id: next++ }));
      return { body: { data } };
    });
    const classes = await classesApi.listWindow(4, { startDate: 's', endDate: 'e', perPage: 3 });
    expect(classes.map((record) => record.id)).toEqual(Array.from({ length: total }, (_, i) => i + 1));
    expect(server.requests.map((request) => [request.query.get('page'), request.query.get('per_page'), request.query.get('start_date')])).toEqual(
      sizes.map((_size, i) => [String(i + 1), '3', 's']),
    );
  });

  it('a service that ignores the page is not asked forever', async () => {
    signedIn();
    server.route('GET', '/api/academies/4/classes', () => ({ body: { data: [{ id: 1 }, { id: 2 }] } }));
    expect(await classesApi.listWindow(4, { perPage: 2 })).toEqual([{ id: 1 }, { id: 2 }]);
    expect(server.requests).toHaveLength(2);
  });

  it('join and leave post to the class', async () => {
    signedIn();
    server.route('POST', '/api/classes/9/join', () => ({ status: 204 }));
    server.route('POST', '/api/classes/9/leave', () => ({ status: 204 }));
    await classesApi.join(9);
    await classesApi.leave(9);
    expect(server.requests.map((request) => `${request.method} ${request.path}`)).toEqual(['POST /api/classes/9/join', 'POST /api/classes/9/leave']);
  });

  it.each([
    ['a list of participations', [{ competition: { id: 1, name: 'A', date: 'd' } }, { competition: null }], [1]],
    ['participations and followed ones, once each', { participations: [{ competition: { id: 1, name: 'A', date: 'd' } }], followed: [{ competition: { id: 1, name: 'A', date: 'd' } }, { competition: { id: 2, name: 'B', date: 'd' } }] }, [1, 2]],
    ['nothing useful', { data: 'x' }, []],
  ])('the viewer’s competitions from %s', async (_label, body, ids) => {
    signedIn();
    server.route('GET', '/api/users/7/competitions', () => ({ body }));
    expect((await classesApi.userCompetitions(7)).map((competition) => competition.id)).toEqual(ids);
  });
});
