import { useMutation, useQueries } from '@tanstack/react-query';
import { afterGraduationChange } from '@/features/training/api/graduationChanges';
import { GRADUATIONS_STALE_MS, graduationsApi, graduationsKeys } from '@/features/training/api/graduationsApi';
import type { GraduationInput, Sport } from '@/features/training/api/types';

/** A member's graduations, one list per sport, in the order of `sports`. */
export function useMemberGraduations(memberId: number, sports: readonly Sport[]) {
  return useQueries({
    queries: sports.map((sport) => ({
      queryKey: graduationsKeys.list(memberId, sport.slug),
      queryFn: () => graduationsApi.list(memberId, sport.slug),
      staleTime: GRADUATIONS_STALE_MS,
      enabled: Number.isFinite(memberId),
    })),
  });
}

export type GraduationSave =
  | { userId: number; graduationId: number; input: GraduationInput }
  | { userId: number; sportSlug: string; input: GraduationInput };

/** Adds a graduation under a sport, or changes an existing one; the member's figures are refreshed after. */
export function useSaveGraduation() {
  return useMutation({
    mutationFn: (save: GraduationSave) =>
      'graduationId' in save
        ? graduationsApi.update(save.userId, save.graduationId, save.input)
        : graduationsApi.create(save.userId, save.sportSlug, save.input),
    onSuccess: (_graduation, save) => afterGraduationChange(save.userId),
  });
}

export function useDeleteGraduation(memberId: number) {
  return useMutation({
    mutationFn: (graduationId: number) => graduationsApi.remove(memberId, graduationId),
    onSuccess: () => afterGraduationChange(memberId),
  });
}
