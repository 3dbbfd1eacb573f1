// The viewer's relation to the class shown on the class page: the schedule's
// enrolment status in its page mode, which reads the assistants from the
// class's assistant list (`userId`) and leaves "full" to the main button.
import type { CurrentUser } from '@/core/stores/profileTypes';
import type { AssistantSummary, ClassRecord } from '@/features/training/classes/api/types';
import { enrollmentStatus, type EnrollmentStatus } from '@/features/training/schedule/list/enrollmentStatus';

export type { EnrollmentStatus };

export function classPageStatus(
  record: ClassRecord,
  user: Pick<CurrentUser, 'id'> | null,
  assistants: readonly Pick<AssistantSummary, 'userId'>[],
  zone: string,
  now: Date,
): EnrollmentStatus {
  return enrollmentStatus(
    { ...record, isJoined: true },
    { viewerId: user?.id ?? null, zone, now: now.getTime(), where: 'page', pageAssistantIds: assistants.map((assistant) => assistant.userId) },
  );
}

/** The enrolled students have reached the class's capacity. */
export function isClassFull(record: ClassRecord, studentCount: number): boolean {
  const capacity = record.max_capacity;
  if (typeof capacity !== 'number' || capacity <= 0) return false;
  const enrolled = typeof record.participants_count === 'number' ? record.participants_count : studentCount;
  return enrolled >= capacity;
}
