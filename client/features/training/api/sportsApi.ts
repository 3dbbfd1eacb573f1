import { apiClient, unwrapData } from '@/core/api/apiClient';
import type { Grade, Sport } from '@/features/training/api/types';

export const SPORTS_STALE_MS = 24 * 60 * 60 * 1000;
/** Grades are refetched at once when a screen mounts; preloading keeps them 24 hours. */
export const GRADES_STALE_MS = 0;
export const GRADES_PRELOAD_STALE_MS = 86_400_000;

export const sportsKeys = {
  sports: () => ['sports'] as const,
  grades: (slug: string, language: string) => ['grades', slug, language] as const,
};

function listOf<T>(body: unknown): T[] {
  const data = unwrapData<unknown>(body);
  return Array.isArray(data) ? (data as T[]) : [];
}

export const sportsApi = {
  async listSports(): Promise<Sport[]> {
    const response = await apiClient.get('/api/sports');
    return listOf<Sport>(response.body);
  },

  async listGrades(sportSlug: string): Promise<Grade[]> {
    const response = await apiClient.get(`/api/sports/${encodeURIComponent(sportSlug)}/grades`);
    return listOf<Grade>(response.body);
  },
};
