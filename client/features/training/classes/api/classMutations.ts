import { useMutation } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import {
  dropCachedAssistant,
  invalidateAfterClassUpdate,
  invalidateAfterRuleChange,
  invalidateAfterStatusChange,
  markJoinedInCache,
  restoreSnapshot,
  setOwnerClassStatus,
  type CacheSnapshot,
} from '@/features/training/classes/api/classCache';
import { classesApi } from '@/features/training/classes/api/classesApi';
import { classKeys } from '@/features/training/classes/api/classKeys';
import type { ClassRecord, ClassUpdate, RecurrenceRuleInput } from '@/features/training/classes/api/types';
import type { OccurrenceStatus } from '@/features/training/classes/recurrence/types';

// Each write is described by an options object (used by its hook, and run
// directly by the tests against the shared cache).

interface Rollback {
  snapshot: CacheSnapshot;
}

/** A reactivated class that still takes place on another date stays "moved". */
export function reactivatedStatus(record: ClassRecord): OccurrenceStatus {
  const { actual_date: actual, original_date: original } = record;
  return actual && original && actual.slice(0, 16) !== original.slice(0, 16) ? 'moved' : 'normal';
}

export const saveRuleMutation = () => ({
  mutationFn: ({ academyId, ruleId, input }: { academyId: number; ruleId: number | null; input: RecurrenceRuleInput }) =>
    ruleId !== null ? classesApi.updateRule(academyId, ruleId, input) : classesApi.createRule(academyId, input),
  onSuccess: (_rule: unknown, { academyId }: { academyId: number }) => invalidateAfterRuleChange(academyId),
});

export const deleteRuleMutation = () => ({
  mutationFn: ({ academyId, ruleId }: { academyId: number; ruleId: number }) => classesApi.removeRule(academyId, ruleId),
  onSuccess: (_none: unknown, { academyId }: { academyId: number }) => invalidateAfterRuleChange(academyId),
});

export const materialiseMutation = () => ({
  mutationFn: ({ academyId, ruleId, classDate }: { academyId: number; ruleId: number; classDate: string }) =>
    classesApi.materialise(academyId, ruleId, classDate),
  onSuccess: (_class: unknown, { academyId }: { academyId: number }) => invalidateAfterRuleChange(academyId),
});

export const updateClassMutation = () => ({
  mutationFn: ({ classId, changes }: { classId: number; changes: ClassUpdate }) => classesApi.update(classId, changes),
  onSuccess: (_class: unknown, { classId }: { classId: number }) => invalidateAfterClassUpdate(classId),
});

export const deleteClassMutation = () => ({
  mutationFn: ({ classId }: { classId: number }) => classesApi.remove(classId),
  onSuccess: () => {
    void queryClient.invalidateQueries({ queryKey: classKeys.all() });
    void queryClient.invalidateQueries({ queryKey: classKeys.ownerAll() });
  },
});

type StatusVariables = { academyId: number; classId: number };

export const cancelClassMutation = () => ({
  mutationFn: ({ classId, reason }: StatusVariables & { reason: string }) => classesApi.cancel(classId, reason),
  onMutate: async ({ academyId, classId }: StatusVariables): Promise<Rollback> => ({
    snapshot: await setOwnerClassStatus(academyId, classId, () => 'canceled'),
  }),
  onError: (_error: unknown, _variables: unknown, context: Rollback | undefined) => restoreSnapshot(context?.snapshot),
  onSettled: (_result: unknown, _error: unknown, { academyId }: StatusVariables) => invalidateAfterStatusChange(academyId),
});

export const reactivateClassMutation = () => ({
  mutationFn: ({ classId }: StatusVariables) => classesApi.reactivate(classId),
  onMutate: async ({ academyId, classId }: StatusVariables): Promise<Rollback> => ({
    snapshot: await setOwnerClassStatus(academyId, classId, reactivatedStatus),
  }),
  onError: (_error: unknown, _variables: unknown, context: Rollback | undefined) => restoreSnapshot(context?.snapshot),
  onSettled: (_result: unknown, _error: unknown, { academyId }: StatusVariables) => invalidateAfterStatusChange(academyId),
});

type EnrolmentVariables = { classId: number };
const refreshClasses = () => void queryClient.invalidateQueries({ queryKey: classKeys.all() });

/** Shown as booked before the answer; a refused join puts the cached classes back. */
export const joinClassMutation = () => ({
  mutationFn: ({ classId }: EnrolmentVariables) => classesApi.join(classId),
  onMutate: async ({ classId }: EnrolmentVariables): Promise<Rollback> => ({ snapshot: await markJoinedInCache(classId) }),
  onError: (_error: unknown, _variables: unknown, context: Rollback | undefined) => restoreSnapshot(context?.snapshot),
  onSettled: refreshClasses,
});

export const leaveClassMutation = () => ({
  mutationFn: ({ classId }: EnrolmentVariables) => classesApi.leave(classId),
  onSettled: refreshClasses,
});

type AssistantVariables = { classId: number; userId: number };
const refreshAssistants = (_result: unknown, _error: unknown, { classId }: { classId: number }) =>
  void queryClient.invalidateQueries({ queryKey: classKeys.assistants(classId) });

export const addAssistantMutation = () => ({
  mutationFn: ({ classId, userId }: AssistantVariables) => classesApi.addAssistant(classId, userId),
  onSettled: refreshAssistants,
});

export const addAssistantsMutation = () => ({
  mutationFn: ({ classId, userIds }: { classId: number; userIds: number[] }) => classesApi.addAssistants(classId, userIds),
  onSettled: refreshAssistants,
});

export const removeAssistantMutation = () => ({
  mutationFn: ({ classId, userId }: AssistantVariables) => classesApi.removeAssistant(classId, userId),
  onMutate: async ({ classId, userId }: AssistantVariables): Promise<Rollback> => ({ snapshot: await dropCachedAssistant(classId, userId) }),
  onError: (_error: unknown, _variables: unknown, context: Rollback | undefined) => restoreSnapshot(context?.snapshot),
  onSettled: refreshAssistants,
});

export const useSaveRule = () => useMutation(saveRuleMutation());
export const useDeleteRule = () => useMutation(deleteRuleMutation());
/** @keep for the schedule and the class page, which open occurrences */
export const useMaterialiseOccurrence = () => useMutation(materialiseMutation());
export const useUpdateClass = () => useMutation(updateClassMutation());
/** @keep for the platform administration console */
export const useDeleteClass = () => useMutation(deleteClassMutation());
export const useCancelClass = () => useMutation(cancelClassMutation());
export const useReactivateClass = () => useMutation(reactivateClassMutation());
/** @keep for the assistant picker */
export const useAddAssistant = () => useMutation(addAssistantMutation());
export const useAddAssistants = () => useMutation(addAssistantsMutation());
export const useRemoveAssistant = () => useMutation(removeAssistantMutation());
export const useJoinClass = () => useMutation(joinClassMutation());
export const useLeaveClass = () => useMutation(leaveClassMutation());
