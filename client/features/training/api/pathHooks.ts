import { useInfiniteQuery, useMutation, useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { queryClient } from '@/core/api/queryClient';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { confirmDialog } from '@/core/ui/alertStore';
import { showMutationError } from '@/core/ui/mutationError';
import {
  PATH_ANALYTICS_STALE_MS,
  PATH_DEPENDENT_KEYS,
  PATH_STATS_STALE_MS,
  PATH_STUDENTS_GC_MS,
  PATH_STUDENTS_STALE_MS,
  PATHS_STALE_MS,
  graduationPathKeys,
  graduationPathsApi,
  nextStudentsPage,
  type PathStudentFilters,
} from '@/features/training/api/graduationPathsApi';
import type { GraduationPathInput } from '@/features/training/api/types';

export function usePaths(academyId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.list(academyId ?? 0),
    queryFn: () => graduationPathsApi.list(academyId ?? 0),
    enabled: academyId !== null,
    staleTime: PATHS_STALE_MS,
  });
}

export function usePath(academyId: number | null, pathId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.detail(academyId ?? 0, pathId ?? 0),
    queryFn: () => graduationPathsApi.get(academyId ?? 0, pathId ?? 0),
    enabled: academyId !== null && pathId !== null,
    staleTime: PATHS_STALE_MS,
  });
}

export function usePathStats(academyId: number | null, pathId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.stats(academyId ?? 0, pathId ?? 0),
    queryFn: () => graduationPathsApi.stats(academyId ?? 0, pathId ?? 0),
    enabled: academyId !== null && pathId !== null,
    staleTime: PATH_STATS_STALE_MS,
  });
}

export function usePathStudents(academyId: number | null, pathId: number | null, filters: PathStudentFilters) {
  return useInfiniteQuery({
    queryKey: graduationPathKeys.students(academyId ?? 0, pathId ?? 0, filters),
    queryFn: ({ pageParam }) => graduationPathsApi.students(academyId ?? 0, pathId ?? 0, pageParam, filters),
    initialPageParam: 1,
    getNextPageParam: nextStudentsPage,
    enabled: academyId !== null && pathId !== null,
    staleTime: PATH_STUDENTS_STALE_MS,
    gcTime: PATH_STUDENTS_GC_MS,
  });
}

export function usePathProgress(academyId: number | null, pathId: number, userId: number) {
  return useQuery({
    queryKey: graduationPathKeys.progress(academyId ?? 0, pathId, userId),
    queryFn: () => graduationPathsApi.progress(academyId ?? 0, pathId, userId),
    enabled: academyId !== null && Number.isFinite(pathId) && Number.isFinite(userId),
  });
}

export function usePathAnalytics(academyId: number | null, sportId: number | null) {
  return useQuery({
    queryKey: graduationPathKeys.analytics(academyId ?? 0, sportId ?? 0),
    queryFn: () => graduationPathsApi.analytics(academyId ?? 0, sportId ?? 0),
    enabled: academyId !== null && sportId !== null,
    staleTime: PATH_ANALYTICS_STALE_MS,
  });
}

/** Any path change makes every path list, statistic and progress stale. */
export function invalidatePathQueries(): void {
  for (const queryKey of PATH_DEPENDENT_KEYS) void queryClient.invalidateQueries({ queryKey: [...queryKey] });
}

/** Creates a path, or changes the one named by `pathId`, in an academy; the path figures are refreshed after. */
export function useSavePath() {
  return useMutation({
    mutationFn: ({ academyId, pathId, input }: { academyId: number; pathId: number | null; input: GraduationPathInput }) =>
      pathId !== null ? graduationPathsApi.update(academyId, pathId, input) : graduationPathsApi.create(academyId, input),
    onSuccess: invalidatePathQueries,
  });
}

/** Asks first, deletes the path of the active academy and refreshes the path figures; true once deleted. */
export function useDeletePath(): (pathId: number) => Promise<boolean> {
  const { t } = useTranslation();
  const academyId = useActiveAcademyId();
  return async (pathId) => {
    const confirmed = await confirmDialog(t('owner:graduationPaths.detail.delete'), t('owner:graduationPaths.detail.deleteConfirm'), {
      cancelText: t('common:buttons.cancel'),
      confirmText: t('owner:graduationPaths.detail.delete'),
      destructive: true,
    });
    if (!confirmed || academyId === null) return false;
    try {
      await graduationPathsApi.remove(academyId, pathId);
      invalidatePathQueries();
      return true;
    } catch (error) {
      showMutationError(error, { title: t('owner:graduationPaths.errors.deleteFailed') });
      return false;
    }
  };
}
