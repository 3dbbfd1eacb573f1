import { describe, expect, it } from 'vitest';
import type { ClassPermissions } from '@/features/training/classes/page/classPermissions';
import { getManagerActions, type ManagerActionInput } from '@/features/training/classes/page/managerActions';

const manager: ClassPermissions = { canEditClass: true, hasAttendancePermission: true, canMarkAttendance: true, attendanceWaitText: null };
const teacher: ClassPermissions = { canEditClass: false, hasAttendancePermission: true, canMarkAttendance: false, attendanceWaitText: 'Disponible dans 2h' };
const student: ClassPermissions = { canEditClass: false, hasAttendancePermission: false, canMarkAttendance: false, attendanceWaitText: null };

const TODAY = ['/edit-class', '/add-assistant'];
const LATER = [...TODAY, '/add-class-material', '/select-materials', '/class-enroll-select', '/attendance-modal'];

const input = (over: Partial<ManagerActionInput>, screens = TODAY): ManagerActionInput => ({
  permissions: manager,
  studentCount: 3,
  canceled: false,
  ended: false,
  teachesAndEnrolled: false,
  cancelPending: false,
  reactivatePending: false,
  hasScreen: (path) => screens.includes(path),
  ...over,
});

const ids = (over: Partial<ManagerActionInput>, screens?: string[]) => getManagerActions(input(over, screens)).map((action) => action.id);

describe('getManagerActions', () => {
  it.each<[string, Partial<ManagerActionInput>, string[] | undefined, string[]]>([
    ['a manager, with the screens of this build', {}, undefined, ['editClass', 'manageAssistants', 'cancelClass']],
    [
      'a manager, once every screen exists',
      {},
      LATER,
      ['editClass', 'addMaterial', 'enrollMembers', 'manageAssistants', 'markAttendance', 'cancelClass'],
    ],
    ['a manager on a canceled class', { canceled: true }, undefined, ['editClass', 'manageAssistants', 'reactivateClass']],
    ['a manager on an ended class', { ended: true }, undefined, ['editClass', 'manageAssistants']],
    ['a manager, no student enrolled', { studentCount: 0 }, LATER, ['editClass', 'addMaterial', 'enrollMembers', 'manageAssistants', 'cancelClass']],
    ['the professor, enrolled as a student too', { permissions: teacher, teachesAndEnrolled: true }, undefined, ['leaveClass']],
    ['the professor, attendance not open yet', { permissions: teacher }, LATER, ['markAttendance']],
    ['a plain student', { permissions: student }, LATER, []],
  ])('%s', (_case, over, screens, expected) => {
    expect(ids(over, screens)).toEqual(expected);
  });

  it('marks attendance as unavailable with the waiting text until it opens', () => {
    const [action] = getManagerActions(input({ permissions: teacher }, LATER));
    expect(action).toMatchObject({
      labelKey: 'classes:courseModal.actions.markAttendanceWithReason',
      labelValues: { reason: 'Disponible dans 2h' },
      unavailable: true,
    });
    const open = getManagerActions(input({}, LATER)).find((entry) => entry.id === 'markAttendance');
    expect(open).toMatchObject({ labelKey: 'classes:courseModal.actions.markAttendance' });
    expect(open?.unavailable).toBeUndefined();
  });

  it('shows the running cancel or reactivate call as busy', () => {
    expect(getManagerActions(input({ cancelPending: true })).find((a) => a.id === 'cancelClass')?.busy).toBe(true);
    expect(getManagerActions(input({ canceled: true, reactivatePending: true })).find((a) => a.id === 'reactivateClass')?.busy).toBe(true);
  });
});
