import { describe, expect, it } from 'vitest';
import { setAuthTokens } from '@/core/api/session';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { attendanceApi, type Member } from '@/features/training/api/attendanceApi';

const server = withTestServer();

function signedIn() {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
}

// The client adds the language to every call; these tests look at the rest.
const lastQuery = () => Object.fromEntries([...(server.requests.at(-1)?.query ?? [])].filter(([name]) => name !== 'lang'));

describe('figures calls', () => {
  it.each([
    ['my statistics', 'me', '/api/users/me/attendance', () => attendanceApi.statistics('me', 4, 'month'), { academy_id: '4', period: 'month' }],
    ['a member’s statistics', 12, '/api/users/12/attendance', () => attendanceApi.statistics(12, 4, 'total'), { academy_id: '4', period: 'total' }],
    ['my weekly series', 'me', '/api/users/me/attendance/timeseries/weekly', () => attendanceApi.weeklySeries('me', 4, { period: 'year', year: 2026 }), { academy_id: '4', period: 'year', year: '2026' }],
    [
      'a member’s monthly series',
      12,
      '/api/users/12/attendance/timeseries/monthly',
      () => attendanceApi.monthlySeries(12, 4, { period: 'custom', startDate: '2026-01-01', endDate: '2026-03-31' }),
      { academy_id: '4', period: 'custom', startDate: '2026-01-01', endDate: '2026-03-31' },
    ],
    ['a member’s tags', 12, '/api/users/12/attendance/by-tag', () => attendanceApi.byTag(12, 4, 'week'), { academy_id: '4', period: 'week' }],
  ] as const)('%s asks %s at its route with its parameters', async (_label, _member: Member, path, call, query) => {
    signedIn();
    server.route('GET', path, () => ({ body: { data: { tags: [] } } }));
    await call();
    expect(server.requests.at(-1)?.path).toBe(path);
    expect(lastQuery()).toEqual(query);
  });

  it.each([
    ['tags listed', { data: { tags: [{ tagName: 'guard', classesAttended: 3 }] } }, [{ tagName: 'guard', classesAttended: 3 }]],
    ['no tags field', { data: {} }, []],
    ['tags not a list', { data: { tags: 'x' } }, []],
  ])('by tag with %s', async (_label, body, tags) => {
    signedIn();
    server.route('GET', '/api/users/me/attendance/by-tag', () => ({ body }));
    expect(await attendanceApi.byTag('me', 4, 'total')).toEqual(tags);
  });

  it('an unknown member rejects with 404', async () => {
    signedIn();
    server.route('GET', '/api/users/99/attendance', () => ({ status: 404, body: { message: 'User not found' } }));
    await expect(attendanceApi.statistics(99, 4, 'total')).rejects.toMatchObject({ status: 404 });
  });
});
