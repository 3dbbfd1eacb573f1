import { infiniteQueryOptions, queryOptions, useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { shouldRetryQuery } from '@/core/api/queryClient';
import { classesApi } from '@/features/training/classes/api/classesApi';
import { classKeys, competitionKeys, ruleKeys } from '@/features/training/classes/api/classKeys';
import type { ClassRecord } from '@/features/training/classes/api/types';

// How long results are served without refetching (stale) and kept unseen (gc).
const MINUTE_MS = 60_000;
const SCHEDULE_STALE_MS = 5 * MINUTE_MS;
const SCHEDULE_GC_MS = 10 * MINUTE_MS;
const OWNER_RULES_STALE_MS = 5 * MINUTE_MS;
const OWNER_LISTS_STALE_MS = 3 * MINUTE_MS;
const OWNER_CLASSES_PAGE_SIZE = 20;
const USER_COMPETITIONS_STALE_MS = 2 * MINUTE_MS;

/** The schedule and its rules give up after two retries. */
const retryTwice = (failureCount: number, error: unknown) => failureCount < 2 && shouldRetryQuery(failureCount, error);

/** The page after `pages`, asked for only while the last page came back full. */
export function nextClassesPage(lastPage: readonly ClassRecord[], pages: readonly (readonly ClassRecord[])[], pageSize: number): number | undefined {
  return lastPage.length >= pageSize ? pages.length + 1 : undefined;
}

export interface ClassesWindow {
  start?: string;
  end?: string;
  perPage?: number;
}

/** An academy's classes in a window, or every class the user may see when no academy is active. */
export const academyClassesQuery = (academyId: number | null, window: ClassesWindow) =>
  queryOptions({
    queryKey: academyId === null ? classKeys.everyAcademy() : classKeys.window(academyId, window.start, window.end, window.perPage),
    queryFn: () =>
      academyId === null
        ? classesApi.listAll()
        : window.perPage !== undefined
          ? classesApi.listWindow(academyId, { startDate: window.start, endDate: window.end, perPage: window.perPage })
          : classesApi.listForAcademy(academyId, { startDate: window.start, endDate: window.end }),
    staleTime: SCHEDULE_STALE_MS,
    gcTime: SCHEDULE_GC_MS,
    retry: retryTwice,
  });

export const classQuery = (academyId: number, classId: number) =>
  queryOptions({
    queryKey: classKeys.detail(academyId, classId),
    queryFn: () => classesApi.get(classId),
    enabled: academyId !== 0 && classId !== 0,
  });

export const recurrenceRulesQuery = (academyId: number | null) =>
  queryOptions({
    queryKey: ruleKeys.list(academyId ?? 0),
    queryFn: () => classesApi.listRules(academyId ?? 0),
    enabled: academyId !== null,
    staleTime: SCHEDULE_STALE_MS,
    gcTime: SCHEDULE_GC_MS,
    retry: retryTwice,
  });

export const ownerRulesQuery = (academyId: number | null) =>
  queryOptions({
    queryKey: ruleKeys.owner(academyId ?? 0),
    queryFn: () => classesApi.listRules(academyId ?? 0),
    enabled: academyId !== null,
    staleTime: OWNER_RULES_STALE_MS,
  });

/** Every stored class of the academy, without a window: the owner screens filter and sort them. */
export const ownerClassesQuery = (academyId: number | null) =>
  queryOptions({
    queryKey: classKeys.owner(academyId ?? 0),
    queryFn: () => classesApi.listForAcademy(academyId ?? 0),
    enabled: academyId !== null,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const ownerClassPagesQuery = (academyId: number | null, ratedFilter?: string, pageSize = OWNER_CLASSES_PAGE_SIZE) =>
  infiniteQueryOptions({
    queryKey: classKeys.ownerPages(academyId ?? 0, pageSize, ratedFilter),
    queryFn: ({ pageParam }) => classesApi.listForAcademy(academyId ?? 0, { page: pageParam, perPage: pageSize, ratedFilter }),
    initialPageParam: 1,
    getNextPageParam: (lastPage, pages) => nextClassesPage(lastPage, pages, pageSize),
    enabled: academyId !== null,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const classesByRuleQuery = (academyId: number | null, ruleId: number) =>
  queryOptions({
    queryKey: classKeys.byRule(academyId ?? 0, ruleId),
    queryFn: () => classesApi.ruleClasses(academyId ?? 0, ruleId),
    enabled: academyId !== null,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const assistantsQuery = (classId: number) =>
  queryOptions({
    queryKey: classKeys.assistants(classId),
    queryFn: () => classesApi.assistants(classId),
    enabled: classId !== 0,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const ratingAverageQuery = (classId: number) =>
  queryOptions({
    queryKey: classKeys.ratingAverage(classId),
    queryFn: () => classesApi.ratingAverage(classId),
    enabled: classId !== 0,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const studentsSummaryQuery = (classId: number) =>
  queryOptions({
    queryKey: classKeys.studentsSummary(classId),
    queryFn: () => classesApi.ratingSummary(classId),
    enabled: classId !== 0,
    staleTime: OWNER_LISTS_STALE_MS,
  });

export const academyCompetitionsQuery = (academyId: number | null) =>
  queryOptions({
    queryKey: competitionKeys.academy(academyId ?? 0),
    queryFn: () => classesApi.academyCompetitions(academyId ?? 0),
    enabled: academyId !== null,
    staleTime: 0,
  });

export const userCompetitionsQuery = (userId: number | null) =>
  queryOptions({
    queryKey: competitionKeys.user(userId ?? 0),
    queryFn: () => classesApi.userCompetitions(userId ?? 0),
    enabled: userId !== null,
    staleTime: USER_COMPETITIONS_STALE_MS,
  });

export const useAcademyClasses = (academyId: number | null, window: ClassesWindow) => useQuery(academyClassesQuery(academyId, window));
export const useClass = (academyId: number, classId: number) => useQuery(classQuery(academyId, classId));
export const useRecurrenceRules = (academyId: number | null) => useQuery(recurrenceRulesQuery(academyId));
export const useOwnerRecurrenceRules = (academyId: number | null) => useQuery(ownerRulesQuery(academyId));
export const useOwnerClasses = (academyId: number | null) => useQuery(ownerClassesQuery(academyId));
/** @keep for the class ratings screens */
export const useOwnerClassPages = (academyId: number | null, ratedFilter?: string) => useInfiniteQuery(ownerClassPagesQuery(academyId, ratedFilter));
export const useClassesByRule = (academyId: number | null, ruleId: number) => useQuery(classesByRuleQuery(academyId, ruleId));
export const useClassAssistants = (classId: number) => useQuery(assistantsQuery(classId));
export const useClassRatingAverage = (classId: number) => useQuery(ratingAverageQuery(classId));
/** @keep for the per-student ratings of the owner class detail, once students rate classes */
export const useClassStudentsSummary = (classId: number) => useQuery(studentsSummaryQuery(classId));
export const useAcademyCompetitions = (academyId: number | null) => useQuery(academyCompetitionsQuery(academyId));
export const useUserCompetitions = (userId: number | null) => useQuery(userCompetitionsQuery(userId));
