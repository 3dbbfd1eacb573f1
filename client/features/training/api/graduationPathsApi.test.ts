import { describe, expect, it } from 'vitest';
import { setAuthTokens } from '@/core/api/session';
import { resetClientState, inMinutes } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { graduationPathsApi } from '@/features/training/api/graduationPathsApi';

const server = withTestServer();
const BASE = '/api/academies/4/graduation-paths';

function signedIn() {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
}

describe('graduation path answers with missing parts', () => {
  it.each([
    ['criteria null', { id: 9, name: 'Blue', criteria: null }],
    ['criteria absent', { id: 9, name: 'Blue' }],
  ])('a path with %s reads as a path without criteria', async (_label, path) => {
    signedIn();
    server.route('GET', `${BASE}/9`, () => ({ body: { data: path } }));
    server.route('GET', BASE, () => ({ body: { data: [path] } }));

    expect((await graduationPathsApi.get(4, 9)).criteria).toEqual([]);
    expect((await graduationPathsApi.list(4)).map((entry) => entry.criteria)).toEqual([[]]);
  });

  it.each([
    ['null figures', { qualifiedStudents: null, totalStudents: 3, percentage: null }, { qualifiedStudents: 0, totalStudents: 3, percentage: 0 }],
    ['no body', null, { qualifiedStudents: 0, totalStudents: 0, percentage: 0 }],
    ['whole figures', { qualifiedStudents: 1, totalStudents: 4, percentage: 25 }, { qualifiedStudents: 1, totalStudents: 4, percentage: 25 }],
  ])('statistics with %s give numbers', async (_label, data, expected) => {
    signedIn();
    server.route('GET', `${BASE}/9/stats`, () => ({ body: { data } }));
    expect(await graduationPathsApi.stats(4, 9)).toEqual(expected);
  });
});
