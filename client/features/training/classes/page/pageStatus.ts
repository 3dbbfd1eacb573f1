// The viewer's relation to the class shown on the class page. The page reads
// the assistants from the class's assistant list (`userId`) and leaves "full"
// to the main button, which compares the enrolled students with the capacity.
import type { CurrentUser } from '@/core/stores/profileTypes';
import type { AssistantSummary, ClassRecord } from '@/features/training/classes/api/types';
import { effectiveEnd } from '@/features/training/classes/recurrence/scheduleItems';

export type EnrollmentStatus =
  | 'not_authenticated'
  | 'past'
  | 'enrolled_as_professor'
  | 'enrolled_as_assistant'
  | 'enrolled_as_student'
  | 'enrolled_attended'
  | 'canceled'
  | 'full'
  | 'can_enroll';

export function classPageStatus(
  record: ClassRecord,
  user: CurrentUser | null,
  assistants: readonly AssistantSummary[],
  zone: string,
  now: Date,
): EnrollmentStatus {
  if (!user) return 'not_authenticated';
  if (effectiveEnd(record, zone, now).getTime() < now.getTime()) return 'past';
  if (record.professor_id === user.id) return 'enrolled_as_professor';
  if (assistants.some((assistant) => assistant.userId === user.id)) return 'enrolled_as_assistant';
  if (record.is_enrolled === true) {
    // A canceled enrolment falls through to the class's own state: it may be canceled or full since.
    if (record.enrollment_status === 'attended') return 'enrolled_attended';
    if (record.enrollment_status !== 'canceled') return 'enrolled_as_student';
  }
  if (record.status === 'canceled') return 'canceled';
  return 'can_enroll';
}

/** The enrolled students have reached the class's capacity. */
export function isClassFull(record: ClassRecord, studentCount: number): boolean {
  const capacity = record.max_capacity;
  if (typeof capacity !== 'number' || capacity <= 0) return false;
  const enrolled = typeof record.participants_count === 'number' ? record.participants_count : studentCount;
  return enrolled >= capacity;
}
