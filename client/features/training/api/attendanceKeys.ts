// Query keys of the attendance and check-in code families.

export const attendanceKeys = {
  classAttendance: (classId: number) => ['class-attendance', classId] as const,
  qrToken: (classId: number) => ['qr-token', classId] as const,
  /** Every `my-attendance` entry, whatever the academy and period. */
  myAttendanceAll: () => ['my-attendance'] as const,
  /** The to-do tasks a mark can complete. */
  tasks: () => ['tasks'] as const,
};
