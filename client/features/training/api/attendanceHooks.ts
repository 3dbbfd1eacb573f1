import { useMutation } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import { attendanceApi, type AttendanceMark, type AttendanceStatus } from '@/features/training/api/attendanceApi';
import { attendanceKeys } from '@/features/training/api/attendanceKeys';

/** One student marked by hand. */
export const markOneMutation = () => ({
  mutationFn: ({ classId, studentId, status }: { classId: number; studentId: number; status: AttendanceStatus }) =>
    attendanceApi.markOne(classId, studentId, { status }),
  onSuccess: (_record: unknown, { classId }: { classId: number }) =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: attendanceKeys.classAttendance(classId) }),
      queryClient.invalidateQueries({ queryKey: attendanceKeys.tasks() }),
    ]),
});

export const markManyMutation = () => ({
  mutationFn: ({ classId, attendance }: { classId: number; attendance: readonly AttendanceMark[] }) => attendanceApi.markMany(classId, attendance),
  onSuccess: () => queryClient.invalidateQueries({ queryKey: attendanceKeys.tasks() }),
});

export const useMarkMany = () => useMutation(markManyMutation());
