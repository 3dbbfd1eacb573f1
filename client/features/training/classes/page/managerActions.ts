// The class page's action sheet: which entries, in which order. Entries that
// lead to a screen this build does not have yet are left out.
import type { ClassPermissions } from '@/features/training/classes/page/classPermissions';

export type ManagerActionId =
  | 'editClass'
  | 'addMaterial'
  | 'enrollMembers'
  | 'manageAssistants'
  | 'markAttendance'
  | 'reactivateClass'
  | 'cancelClass'
  | 'leaveClass';

export interface ManagerAction {
  id: ManagerActionId;
  /** Catalogue key of the label, with its values. */
  labelKey: string;
  labelValues?: Record<string, string>;
  /** Shown but refused: pressing it explains why (attendance not open yet). */
  unavailable?: boolean;
  /** A call of this kind is running. */
  busy?: boolean;
  destructive?: boolean;
}

export interface ManagerActionInput {
  permissions: ClassPermissions;
  studentCount: number;
  canceled: boolean;
  ended: boolean;
  /** The viewer teaches or assists the class and is also enrolled in it (enrolment not canceled). */
  teachesAndEnrolled: boolean;
  cancelPending: boolean;
  reactivatePending: boolean;
  /** Whether the build has a screen for a route pattern (the route registry). */
  hasScreen: (path: string) => boolean;
}

const key = (id: string) => `classes:courseModal.actions.${id}`;

export function getManagerActions(input: ManagerActionInput): ManagerAction[] {
  const { permissions, hasScreen } = input;
  const actions: ManagerAction[] = [];
  if (permissions.canEditClass) {
    if (hasScreen('/edit-class')) actions.push({ id: 'editClass', labelKey: key('editClass') });
    if (hasScreen('/add-class-material') && hasScreen('/select-materials')) actions.push({ id: 'addMaterial', labelKey: key('addMaterial') });
    if (hasScreen('/class-enroll-select')) actions.push({ id: 'enrollMembers', labelKey: key('enrollMembers') });
    if (hasScreen('/add-assistant')) actions.push({ id: 'manageAssistants', labelKey: key('manageAssistants') });
  }
  if (permissions.hasAttendancePermission && input.studentCount > 0 && hasScreen('/attendance-modal')) {
    actions.push(
      permissions.canMarkAttendance
        ? { id: 'markAttendance', labelKey: key('markAttendance') }
        : {
            id: 'markAttendance',
            labelKey: key('markAttendanceWithReason'),
            labelValues: { reason: permissions.attendanceWaitText ?? '' },
            unavailable: true,
          },
    );
  }
  if (permissions.canEditClass && !input.ended) {
    actions.push(
      input.canceled
        ? { id: 'reactivateClass', labelKey: key('reactivateClass'), busy: input.reactivatePending }
        : { id: 'cancelClass', labelKey: key('cancelClass'), busy: input.cancelPending, destructive: true },
    );
  }
  if (input.teachesAndEnrolled) actions.push({ id: 'leaveClass', labelKey: key('leaveClass'), destructive: true });
  return actions;
}
