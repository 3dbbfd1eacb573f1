import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import {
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

/** Any path change makes every path list, statistic and progress stale. */
export function invalidatePathQueries(): void {
  for (const queryKey of PATH_DEPENDENT_KEYS) void queryClient.invalidateQueries({ queryKey: [...queryKey] });
}
