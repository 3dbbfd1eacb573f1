// Who may do what on the class page. Only a stored class of the academy the
// viewer works in grants anything: a manager of another academy sees the page
// as any member would.
import type { CurrentUser } from '@/core/stores/profileTypes';
import type { AssistantSummary, ClassRecord } from '@/features/training/classes/api/types';
import { instantOfText, MINUTE_MS } from '@/features/training/classes/recurrence/wallClock';

const HOUR_MS = 60 * MINUTE_MS;
/** Attendance can be marked from this long before the start. */
export const ATTENDANCE_OPENS_BEFORE_MS = HOUR_MS;

export interface ClassPermissions {
  canEditClass: boolean;
  hasAttendancePermission: boolean;
  canMarkAttendance: boolean;
  /** While marking is not open yet: how long until it is (hard-coded French, not translated). */
  attendanceWaitText: string | null;
}

const NONE: ClassPermissions = { canEditClass: false, hasAttendancePermission: false, canMarkAttendance: false, attendanceWaitText: null };

/** The start the class pages use: the moved date, else the scheduled one, else the older `start_time`. */
export function classPageStart(record: ClassRecord, zone: string): number | undefined {
  const text = record.actual_date || record.original_date || (typeof record.start_time === 'string' ? record.start_time : '');
  return instantOfText(text, zone);
}

/** "Disponible dans 2h 5min", "Disponible dans 2h", "Disponible dans 45 min" (minutes rounded up). */
export function attendanceWaitText(remainingMs: number): string {
  const totalMinutes = Math.max(0, Math.ceil(remainingMs / MINUTE_MS));
  const hours = Math.floor(totalMinutes / 60);
  const minutes = totalMinutes % 60;
  if (hours === 0) return `Disponible dans ${minutes} min`;
  return minutes === 0 ? `Disponible dans ${hours}h` : `Disponible dans ${hours}h ${minutes}min`;
}

function hasRole(user: CurrentUser, academyId: number, roles: readonly string[]): boolean {
  return (user.user_roles ?? []).some((entry) => entry.academy_id === academyId && roles.includes(String(entry.role).toLowerCase()));
}

export interface PermissionInput {
  user: CurrentUser | null;
  activeAcademyId: number | null;
  /** The stored class; undefined while an occurrence is still being stored. */
  record: ClassRecord | undefined;
  /** The class's assistants as the service lists them (`userId`). */
  assistants: readonly AssistantSummary[];
  zone: string;
  now: number;
}

export function classPermissions({ user, activeAcademyId, record, assistants, zone, now }: PermissionInput): ClassPermissions {
  if (!user || !record || activeAcademyId === null || record.academy_id !== activeAcademyId) return NONE;
  const admin = user.is_admin === true;
  const staff = hasRole(user, activeAcademyId, ['owner', 'professor']);
  const canEditClass = admin || staff;
  const teaches = record.professor_id === user.id || assistants.some((assistant) => assistant.userId === user.id);
  const hasAttendancePermission = record.status !== 'canceled' && (admin || staff || teaches);
  const start = classPageStart(record, zone);
  const opensAt = start === undefined ? undefined : start - ATTENDANCE_OPENS_BEFORE_MS;
  const open = opensAt !== undefined && now >= opensAt;
  return {
    canEditClass,
    hasAttendancePermission,
    canMarkAttendance: hasAttendancePermission && open,
    attendanceWaitText: opensAt !== undefined && !open ? attendanceWaitText(opensAt - now) : null,
  };
}
