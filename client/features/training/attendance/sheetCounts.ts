import type { AttendanceStatus } from '@/features/training/api/attendanceApi';

export interface SheetCounts {
  present: number;
  absent: number;
  notMarked: number;
  /** Enrolled students. */
  total: number;
}

/**
 * The sheet's counts. Only enrolled students count: a mark left for somebody
 * who has since left the class does not, so "not marked" never goes below 0.
 */
export function sheetCounts(studentIds: readonly number[], marks: ReadonlyMap<number, AttendanceStatus>): SheetCounts {
  let present = 0;
  let absent = 0;
  for (const id of new Set(studentIds)) {
    const mark = marks.get(id);
    if (mark === 'attended') present += 1;
    else if (mark === 'absent') absent += 1;
  }
  const total = new Set(studentIds).size;
  return { present, absent, notMarked: Math.max(0, total - present - absent), total };
}

/** The marks of enrolled students, as the bulk save sends them. */
export function marksToSave(studentIds: readonly number[], marks: ReadonlyMap<number, AttendanceStatus>) {
  return [...new Set(studentIds)].flatMap((studentId) => {
    const status = marks.get(studentId);
    return status ? [{ studentId, status }] : [];
  });
}
