import type { QueryKey } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import { classKeys, ruleKeys } from '@/features/training/classes/api/classKeys';
import type { AssistantList, ClassRecord } from '@/features/training/classes/api/types';
import type { OccurrenceStatus } from '@/features/training/classes/recurrence/types';

/** Cached entries as they were before an optimistic change, to put back when the call fails. */
export type CacheSnapshot = ReadonlyArray<readonly [QueryKey, unknown]>;

export function restoreSnapshot(snapshot: CacheSnapshot | undefined): void {
  for (const [queryKey, data] of snapshot ?? []) queryClient.setQueryData(queryKey, data);
}

/** A rule changed or gained a class: the schedule and the owner lists of its academy are stale. */
export function invalidateAfterRuleChange(academyId: number): void {
  void queryClient.invalidateQueries({ queryKey: ruleKeys.list(academyId) });
  void queryClient.invalidateQueries({ queryKey: classKeys.all() });
  void queryClient.invalidateQueries({ queryKey: ruleKeys.owner(academyId) });
  void queryClient.invalidateQueries({ queryKey: classKeys.owner(academyId) });
}

export function invalidateAfterClassUpdate(classId: number): void {
  void queryClient.invalidateQueries({ queryKey: classKeys.all() });
  void queryClient.invalidateQueries({ queryKey: classKeys.materials(classId) });
  void queryClient.invalidateQueries({ queryKey: classKeys.ownerAll() });
}

/** After a cancel or reactivate, whether it went through or not. */
export function invalidateAfterStatusChange(academyId: number): void {
  void queryClient.invalidateQueries({ queryKey: classKeys.owner(academyId) });
  void queryClient.invalidateQueries({ queryKey: classKeys.all() });
}

/**
 * Shows the class with its new status in the academy's owner list at once.
 * Returns what the list held before.
 */
export async function setOwnerClassStatus(academyId: number, classId: number, status: (record: ClassRecord) => OccurrenceStatus): Promise<CacheSnapshot> {
  const queryKey = classKeys.owner(academyId);
  await queryClient.cancelQueries({ queryKey });
  const previous = queryClient.getQueryData(queryKey);
  queryClient.setQueryData<ClassRecord[]>(queryKey, (list) =>
    Array.isArray(list) ? list.map((record) => (record.id === classId ? { ...record, status: status(record) } : record)) : list,
  );
  return [[queryKey, previous]];
}

/** Drops the user from the class's cached assistants at once; returns the list as it was. */
export async function dropCachedAssistant(classId: number, userId: number): Promise<CacheSnapshot> {
  const queryKey = classKeys.assistants(classId);
  await queryClient.cancelQueries({ queryKey });
  const previous = queryClient.getQueryData(queryKey);
  queryClient.setQueryData<AssistantList>(queryKey, (list) => {
    if (!list) return list;
    const assistants = list.assistants.filter((assistant) => assistant.userId !== userId);
    return { assistants, total: assistants.length < list.assistants.length ? Math.max(0, list.total - 1) : list.total };
  });
  return [[queryKey, previous]];
}

/**
 * Shows the requesting user booked in the class wherever a cached `classes`
 * entry holds it (window lists and the class itself). Returns the entries
 * as they were.
 */
export async function markJoinedInCache(classId: number): Promise<CacheSnapshot> {
  await queryClient.cancelQueries({ queryKey: classKeys.all() });
  const joined = (record: ClassRecord) => (record?.id === classId ? { ...record, is_enrolled: true, enrollment_status: 'booked' } : record);
  const snapshot: (readonly [QueryKey, unknown])[] = [];
  for (const [queryKey, data] of queryClient.getQueriesData<unknown>({ queryKey: classKeys.all() })) {
    let next: unknown = data;
    if (Array.isArray(data) && data.some((record: ClassRecord) => record?.id === classId)) next = data.map(joined);
    else if (typeof data === 'object' && data !== null && (data as ClassRecord).id === classId) next = joined(data as ClassRecord);
    if (next === data) continue;
    snapshot.push([queryKey, data]);
    queryClient.setQueryData(queryKey, next);
  }
  return snapshot;
}
