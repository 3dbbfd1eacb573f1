// Sports and grades read through the query cache, seeded from the persisted
// reference store so belts show at once after a restart, and written back.
import { queryOptions, useQueries, useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { useReferenceDataStore, type ReferenceGrade, type ReferenceSport } from '@/core/stores/referenceDataStore';
import {
  GRADES_PRELOAD_STALE_MS,
  GRADES_STALE_MS,
  SPORTS_STALE_MS,
  sportsApi,
  sportsKeys,
} from '@/features/training/api/sportsApi';
import type { Grade, Sport } from '@/features/training/api/types';
import { BUILT_IN_BELTS, BELT_LABEL_KEYS, getBeltColorsForDisplay } from '@/features/training/belts/beltColors';

export function useSports() {
  const cached = useReferenceDataStore((state) => state.sports) as Sport[] | null;
  const query = useQuery({
    queryKey: sportsKeys.sports(),
    queryFn: async () => {
      const sports = await sportsApi.listSports();
      useReferenceDataStore.getState().setSports(sports as unknown as ReferenceSport[]);
      return sports;
    },
    staleTime: SPORTS_STALE_MS,
    gcTime: SPORTS_STALE_MS,
    initialData: cached ?? undefined,
    initialDataUpdatedAt: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: true,
  });
  return query;
}

/** The sports that can hold graduations and paths. */
export function useGraduatableSports() {
  const query = useSports();
  const sports = useMemo(() => (query.data ?? []).filter((sport) => sport.canGraduate), [query.data]);
  return { ...query, sports };
}

/** A sport's grades in one language, written back to the reference store on every answer. */
function gradesQuery(slug: string, language: string) {
  return queryOptions({
    queryKey: sportsKeys.grades(slug, language),
    queryFn: async () => {
      const grades = await sportsApi.listGrades(slug);
      useReferenceDataStore.getState().setGrades(slug, language, grades as unknown as ReferenceGrade[]);
      return grades;
    },
  });
}

export function useGrades(slug: string | null | undefined) {
  const language = useLanguageStore((state) => state.currentLanguage);
  const cached = useReferenceDataStore((state) => (slug ? state.gradesBySlug[slug]?.[language] : undefined)) as
    | Grade[]
    | undefined;
  return useQuery({
    ...gradesQuery(slug ?? '', language),
    enabled: Boolean(slug),
    staleTime: GRADES_STALE_MS,
    initialData: cached,
    initialDataUpdatedAt: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: true,
  });
}

/** The grades of several sports at once, kept 24 hours: for screens that label many belts. */
export function useGradesOfSports(slugs: readonly string[]) {
  const language = useLanguageStore((state) => state.currentLanguage);
  return useQueries({
    queries: slugs.map((slug) => ({
      ...gradesQuery(slug, language),
      staleTime: GRADES_PRELOAD_STALE_MS,
      gcTime: GRADES_PRELOAD_STALE_MS,
    })),
  });
}

/** Every cached grade of the current language, all sports together, for labels and colours. */
export function useAllCachedGrades(): Grade[] {
  const language = useLanguageStore((state) => state.currentLanguage);
  const bySlug = useReferenceDataStore((state) => state.gradesBySlug);
  return useMemo(
    () => Object.values(bySlug).flatMap((byLanguage) => (byLanguage[language] ?? []) as unknown as Grade[]),
    [bySlug, language],
  );
}

export interface GradeOption {
  label: string;
  value: string;
  primaryColor: string;
  secondaryColor?: string;
  gradeId?: number;
  isChildGrade?: boolean;
}

/** A sport's grades as options; the built-in list while the sport has none. */
export function gradeOptionsFor(grades: readonly Grade[] | undefined, translate: (key: string) => string): GradeOption[] {
  if (grades && grades.length > 0) {
    return [...grades]
      .sort((a, b) => a.sortOrder - b.sortOrder)
      .map((grade) => ({
        label: grade.name,
        value: grade.code,
        primaryColor: grade.primaryColor,
        secondaryColor: grade.secondaryColor ?? undefined,
        gradeId: grade.id,
        isChildGrade: grade.isChildGrade,
      }));
  }
  return BUILT_IN_BELTS.map((code) => {
    const colors = getBeltColorsForDisplay(code);
    return { label: translate(BELT_LABEL_KEYS[code]), value: code, primaryColor: colors.primary, secondaryColor: colors.secondary };
  });
}

/**
 * Start-up preloading: the grades of every graduatable sport in the current
 * language, kept 24 hours and stored in the reference store.
 */
export function GradePreloader() {
  const { sports } = useGraduatableSports();
  useGradesOfSports(sports.map((sport) => sport.slug));
  return null;
}

/** The grade options of a sport by slug, with the built-in list standing in while it has none. */
export function useGradeOptions(sportSlug: string | null | undefined) {
  const grades = useGrades(sportSlug);
  const { t } = useTranslation();
  const options = useMemo(() => gradeOptionsFor(grades.data, t), [grades.data, t]);
  return { options, isLoading: grades.isFetching && !grades.data };
}
