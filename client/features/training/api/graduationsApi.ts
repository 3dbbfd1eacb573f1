import { apiClient, unwrapData } from '@/core/api/apiClient';
import type { Graduation, GraduationInput } from '@/features/training/api/types';

export const GRADUATIONS_STALE_MS = 5 * 60 * 1000;

export const graduationsKeys = {
  all: () => ['graduations'] as const,
  ofUser: (userId: number) => ['graduations', userId] as const,
  list: (userId: number, sportSlug: string) => ['graduations', userId, sportSlug] as const,
  /** The member's user record, refreshed after a graduation change. */
  user: (userId: number) => ['users', userId] as const,
};

export const graduationsApi = {
  async list(userId: number, sportSlug: string): Promise<Graduation[]> {
    const response = await apiClient.get(`/api/users/${userId}/graduations/${encodeURIComponent(sportSlug)}`);
    const data = unwrapData<unknown>(response.body);
    return Array.isArray(data) ? (data as Graduation[]) : [];
  },

  async create(userId: number, sportSlug: string, input: GraduationInput): Promise<Graduation> {
    const response = await apiClient.post(`/api/users/${userId}/graduations/${encodeURIComponent(sportSlug)}`, input);
    return unwrapData<Graduation>(response.body);
  },

  async update(userId: number, graduationId: number, input: GraduationInput): Promise<Graduation> {
    const response = await apiClient.put(`/api/users/${userId}/graduations/${graduationId}`, input);
    return unwrapData<Graduation>(response.body);
  },

  async remove(userId: number, graduationId: number): Promise<void> {
    await apiClient.delete(`/api/users/${userId}/graduations/${graduationId}`);
  },
};
