import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '@/core/stores/persistedStore';

/** Reference records as the service sends them; their screens give them meaning. */
export interface ReferenceSport {
  slug: string;
  [field: string]: unknown;
}
export type ReferenceGrade = Record<string, unknown>;

export interface ReferenceDataState {
  sports: ReferenceSport[] | null;
  /** Grades per sport slug, then per interface language. */
  gradesBySlug: Record<string, Record<string, ReferenceGrade[]>>;
  setSports: (sports: ReferenceSport[]) => void;
  setGrades: (slug: string, language: string, grades: ReferenceGrade[]) => void;
  getSports: () => ReferenceSport[] | null;
  getGrades: (slug: string, language: string) => ReferenceGrade[] | null;
}

export const useReferenceDataStore = create<ReferenceDataState>()(
  persist(
    (set, get) => ({
      sports: null,
      gradesBySlug: {},
      setSports: (sports) => set({ sports }),
      setGrades: (slug, language, grades) => {
        const current = get().gradesBySlug;
        set({ gradesBySlug: { ...current, [slug]: { ...current[slug], [language]: grades } } });
      },
      getSports: () => get().sports,
      getGrades: (slug, language) => get().gradesBySlug[slug]?.[language] ?? null,
    }),
    persistOptions<ReferenceDataState, 'sports' | 'gradesBySlug'>('veltra-reference-data', ['sports', 'gradesBySlug']),
  ),
);

/** @keep for screens that show sports without a query (sign-up, academy forms) */
export const useCachedSports = () => useReferenceDataStore((state) => state.sports);
/** @keep for screens that show a sport's belts without a query */
export const useCachedGrades = (slug: string, language: string) =>
  useReferenceDataStore((state) => state.gradesBySlug[slug]?.[language] ?? null);
