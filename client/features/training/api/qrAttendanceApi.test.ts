import { MutationObserver, type QueryKey } from '@tanstack/react-query';
import { beforeAll, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { markManyMutation, markOneMutation } from '@/features/training/api/attendanceHooks';
import { attendanceKeys } from '@/features/training/api/attendanceKeys';
import { clockOffsetOf, qrAttendanceApi } from '@/features/training/api/qrAttendanceApi';
import { deactivateTokenMutation, generateTokenMutation, validateTokenMutation } from '@/features/training/api/qrAttendanceHooks';

const server = withTestServer();
beforeAll(() => queryClient.setQueryDefaults([], { gcTime: Infinity }));

function signedIn() {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
function run<V>(options: any, variables: V): Promise<unknown> {
  return new MutationObserver<unknown, Error, V, unknown>(queryClient, options).mutate(variables);
}

const seed = (keys: readonly QueryKey[]) => keys.forEach((key) => queryClient.setQueryData(key, [{ id: 0 }]));
const staleOf = (keys: readonly QueryKey[]) => keys.filter((key) => queryClient.getQueryState(key)?.isInvalidated ?? false);
const lastBody = () => JSON.parse(server.requests.at(-1)?.body || 'null') as unknown;

const token = {
  token_id: 7,
  token: 'AQAAAAcAAAAAZ3c7-t_9abcdefghijklmnopqrstuvwx',
  qr_url: 'https://app.example.com/validate-attendance?token=AQAAAAcAAAAAZ3c7-t_9abcdefghijklmnopqrstuvwx',
  expires_at: '2027-01-15T08:10:00.000Z',
  usage_count: 2,
};

describe('service clock offset', () => {
  const received = Date.parse('2027-01-15T08:00:00.000Z');
  it.each([
    ['service 30 s ahead', 'Fri, 15 Jan 2027 08:00:30 GMT', 30_000],
    ['service 5 s behind', 'Fri, 15 Jan 2027 07:59:55 GMT', -5000],
    ['no header', null, 0],
    ['an unreadable header', 'soon', 0],
  ])('%s', (_label, header, offset) => {
    expect(clockOffsetOf(header, received)).toBe(offset);
  });
});

describe('check-in code calls', () => {
  it.each([
    ['with a validity', 20, { expires_in_minutes: 20 }],
    ['without one', undefined, {}],
  ])('generating %s sends %j and reads the token', async (_label, minutes, body) => {
    signedIn();
    server.route('POST', '/api/classes/9/attendance/qr-token', () => ({ status: 201, body: { data: token } }));
    const state = await qrAttendanceApi.generate(9, minutes);
    expect(lastBody()).toEqual(body);
    expect(state).toMatchObject({ has_active_token: true, token });
    // The test server stamps its answers with the same clock as ours.
    expect(Math.abs(state.clockOffsetMs)).toBeLessThan(2000);
  });

  it.each([
    ['an active code', { has_active_token: true, token }, true],
    ['no active code', { has_active_token: false, token: null }, false],
    ['an active flag without a readable token', { has_active_token: true, token: { token_id: 3 } }, false],
  ])('reading %s', async (_label, data, active) => {
    signedIn();
    server.route('GET', '/api/classes/9/attendance/qr-token', () => ({ body: { data } }));
    const state = await qrAttendanceApi.active(9);
    expect(state.has_active_token).toBe(active);
    expect(state.token === null).toBe(!active);
  });

  it('a refused check-in rejects with the service code and message', async () => {
    signedIn();
    server.route('POST', '/api/classes/attendance/validate', () => ({ status: 409, body: { message: 'This code has expired', code: 'qr_token_expired' } }));
    await expect(qrAttendanceApi.validate('x')).rejects.toMatchObject({ status: 409, code: 'qr_token_expired' });
    expect(lastBody()).toEqual({ token: 'x' });
  });
});

describe('writes refresh what they make stale', () => {
  it('marking one student refreshes the class attendance and the tasks', async () => {
    signedIn();
    server.route('POST', '/api/classes/9/students/5/attendance', () => ({ body: { data: { status: 'absent' } } }));
    const stale = [attendanceKeys.classAttendance(9), attendanceKeys.tasks()];
    const untouched = [attendanceKeys.classAttendance(10), attendanceKeys.qrToken(9)];
    seed([...stale, ...untouched]);
    await run(markOneMutation(), { classId: 9, studentId: 5, status: 'absent' });
    expect(lastBody()).toEqual({ status: 'absent' });
    expect(staleOf(stale)).toEqual(stale);
    expect(staleOf(untouched)).toEqual([]);
  });

  it('a bulk save sends every mark in one call and refreshes the tasks', async () => {
    signedIn();
    server.route('POST', '/api/classes/9/attendance/bulk', () => ({ body: { data: { updated: 2, records: [] } } }));
    seed([attendanceKeys.tasks(), attendanceKeys.classAttendance(9)]);
    const attendance = [
      { studentId: 1, status: 'attended' },
      { studentId: 2, status: 'absent' },
    ];
    await run(markManyMutation(), { classId: 9, attendance });
    expect(lastBody()).toEqual({ attendance });
    expect(staleOf([attendanceKeys.tasks()])).toHaveLength(1);
  });

  it.each([
    ['generating', 'POST', '/api/classes/9/attendance/qr-token', generateTokenMutation(), { classId: 9, minutes: 10 }, { status: 201, body: { data: token } }],
    ['deactivating', 'DELETE', '/api/classes/9/attendance/qr-token/7', deactivateTokenMutation(), { classId: 9, tokenId: 7 }, { status: 204 }],
  ])('%s a code refreshes that class’s code state only', async (_label, method, path, options, variables, reply) => {
    signedIn();
    server.route(method, path, () => reply);
    seed([attendanceKeys.qrToken(9), attendanceKeys.qrToken(10)]);
    await run(options, variables);
    expect(staleOf([attendanceKeys.qrToken(9), attendanceKeys.qrToken(10)])).toEqual([attendanceKeys.qrToken(9)]);
  });

  it('a check-in refreshes the class attendance and every statistics entry of mine', async () => {
    signedIn();
    server.route('POST', '/api/classes/attendance/validate', () => ({ body: { data: { message: 'ok', class_id: 9, class_title: 'Gi' } } }));
    const stale = [attendanceKeys.classAttendance(9), ['my-attendance', 4, 'total'], ['my-attendance', 4, 'month']];
    const untouched = [attendanceKeys.classAttendance(10), attendanceKeys.qrToken(9)];
    seed([...stale, ...untouched]);
    await expect(run(validateTokenMutation(), 'tok')).resolves.toEqual({ message: 'ok', class_id: 9, class_title: 'Gi' });
    expect(staleOf(stale)).toEqual(stale);
    expect(staleOf(untouched)).toEqual([]);
  });

  it('a failed check-in refreshes nothing', async () => {
    signedIn();
    server.route('POST', '/api/classes/attendance/validate', () => ({ status: 404, body: { message: 'not found', code: 'qr_token_not_found' } }));
    seed([['my-attendance', 4, 'total']]);
    await expect(run(validateTokenMutation(), 'tok')).rejects.toMatchObject({ status: 404 });
    expect(staleOf([['my-attendance', 4, 'total']])).toEqual([]);
  });
});
