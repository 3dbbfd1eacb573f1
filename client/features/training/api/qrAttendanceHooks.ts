import { queryOptions, useMutation, useQuery } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import { attendanceKeys } from '@/features/training/api/attendanceKeys';
import { qrAttendanceApi } from '@/features/training/api/qrAttendanceApi';

const MINUTE_MS = 60_000;

export const qrTokenQuery = (classId: number) =>
  queryOptions({
    queryKey: attendanceKeys.qrToken(classId),
    queryFn: () => qrAttendanceApi.active(classId),
    staleTime: MINUTE_MS,
    enabled: classId > 0,
  });

/** The class's active code, read again every minute while shown. */
export const useQrToken = (classId: number) => useQuery({ ...qrTokenQuery(classId), refetchInterval: MINUTE_MS });

const refreshToken = (classId: number) => queryClient.invalidateQueries({ queryKey: attendanceKeys.qrToken(classId) });

export const generateTokenMutation = () => ({
  mutationFn: ({ classId, minutes }: { classId: number; minutes?: number }) => qrAttendanceApi.generate(classId, minutes),
  onSuccess: (_state: unknown, { classId }: { classId: number }) => refreshToken(classId),
});

export const deactivateTokenMutation = () => ({
  mutationFn: ({ classId, tokenId }: { classId: number; tokenId: number }) => qrAttendanceApi.deactivate(classId, tokenId),
  onSuccess: (_none: unknown, { classId }: { classId: number }) => refreshToken(classId),
});

export const validateTokenMutation = () => ({
  mutationFn: (token: string) => qrAttendanceApi.validate(token),
  onSuccess: (answer: { class_id: number | null }) =>
    Promise.all([
      answer.class_id !== null ? queryClient.invalidateQueries({ queryKey: attendanceKeys.classAttendance(answer.class_id) }) : undefined,
      queryClient.invalidateQueries({ queryKey: attendanceKeys.myAttendanceAll() }),
    ]),
});

export const useGenerateToken = () => useMutation(generateTokenMutation());
export const useDeactivateToken = () => useMutation(deactivateTokenMutation());
