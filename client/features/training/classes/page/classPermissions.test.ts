import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { CurrentUser } from '@/core/stores/profileTypes';
import type { ClassRecord } from '@/features/training/classes/api/types';
import { attendanceWaitText, classPermissions, type PermissionInput } from '@/features/training/classes/page/classPermissions';
import { instantOf, parseMoment } from '@/features/training/classes/recurrence/wallClock';

const MINUTE = 60_000;
const ACADEMY = 4;

const user = (id: number, roles: [number, string][] = [], isAdmin = false): CurrentUser => ({
  id,
  is_admin: isAdmin,
  user_roles: roles.map(([academy_id, role]) => ({ academy_id, role, status: 'validated' as const })),
});

// The device zone must not matter: the class is read in the academy's zone.
describe.each([
  ['Asia/Tokyo', 'America/Sao_Paulo'],
  ['America/Los_Angeles', 'Asia/Kolkata'],
])('on a device in %s, an academy in %s', (deviceZone, academyZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  // 19:00 wall-clock in the academy's zone, as the service writes a class's date.
  const wall = '2026-03-10T19:00:00';
  const start = instantOf((parseMoment(wall) as { wall: number }).wall, academyZone);
  const record: ClassRecord = { id: 9, academy_id: ACADEMY, status: 'normal', original_date: wall, professor_id: 20, duration_min: 60 };
  const input = (over: Partial<PermissionInput>): PermissionInput => ({
    user: user(20, [[ACADEMY, 'student']]),
    activeAcademyId: ACADEMY,
    record,
    assistants: [],
    zone: academyZone,
    now: start - 2 * 60 * MINUTE,
    ...over,
  });

  it('opens attendance 59 minutes before the start, not 61', () => {
    const at61 = classPermissions(input({ now: start - 61 * MINUTE }));
    expect(at61).toMatchObject({ hasAttendancePermission: true, canMarkAttendance: false, attendanceWaitText: 'Disponible dans 1 min' });
    const at59 = classPermissions(input({ now: start - 59 * MINUTE }));
    expect(at59).toMatchObject({ canMarkAttendance: true, attendanceWaitText: null });
    expect(classPermissions(input({ now: start + 30 * MINUTE })).canMarkAttendance).toBe(true);
  });

  it('reads a moved class at its new date', () => {
    const moved = { ...record, status: 'moved', actual_date: '2026-03-10T21:00:00' };
    expect(classPermissions(input({ record: moved, now: start - 30 * MINUTE })).attendanceWaitText).toBe('Disponible dans 1h 30min');
  });

  it.each([
    ['the class professor', user(20, [[ACADEMY, 'student']]), [], { canEditClass: false, hasAttendancePermission: true }],
    ['an assistant', user(21, [[ACADEMY, 'student']]), [{ userId: 21 }], { canEditClass: false, hasAttendancePermission: true }],
    ['an owner (role in any case)', user(30, [[ACADEMY, 'OWNER']]), [], { canEditClass: true, hasAttendancePermission: true }],
    ['a professor of the academy', user(31, [[ACADEMY, 'professor']]), [], { canEditClass: true, hasAttendancePermission: true }],
    ['an administrator', user(32, [], true), [], { canEditClass: true, hasAttendancePermission: true }],
    ['a student', user(33, [[ACADEMY, 'student']]), [], { canEditClass: false, hasAttendancePermission: false }],
    ['an owner of another academy', user(34, [[ACADEMY + 1, 'owner']]), [], { canEditClass: false, hasAttendancePermission: false }],
  ])('grants %s what it should', (_who, viewer, assistants, expected) => {
    expect(classPermissions(input({ user: viewer, assistants }))).toMatchObject(expected);
  });

  it('grants nothing on a class of another academy than the active one, nor before the class is stored', () => {
    const owner = user(30, [[ACADEMY, 'owner'], [ACADEMY + 1, 'owner']]);
    const none = { canEditClass: false, hasAttendancePermission: false, canMarkAttendance: false, attendanceWaitText: null };
    expect(classPermissions(input({ user: owner, activeAcademyId: ACADEMY + 1 }))).toEqual(none);
    expect(classPermissions(input({ user: owner, record: undefined }))).toEqual(none);
    expect(classPermissions(input({ user: null }))).toEqual(none);
  });

  it('takes attendance away from a canceled class but leaves editing', () => {
    const owner = user(30, [[ACADEMY, 'owner']]);
    const canceled = classPermissions(input({ user: owner, record: { ...record, status: 'canceled' }, now: start }));
    expect(canceled).toMatchObject({ canEditClass: true, hasAttendancePermission: false, canMarkAttendance: false });
  });
});

describe('the waiting text', () => {
  it.each([
    [60_000, 'Disponible dans 1 min'],
    [30_000, 'Disponible dans 1 min'],
    [59 * MINUTE, 'Disponible dans 59 min'],
    [60 * MINUTE, 'Disponible dans 1h'],
    [125 * MINUTE, 'Disponible dans 2h 5min'],
    [26 * 60 * MINUTE, 'Disponible dans 26h'],
  ])('after %i ms reads %s', (remaining, text) => {
    expect(attendanceWaitText(remaining)).toBe(text);
  });
});
