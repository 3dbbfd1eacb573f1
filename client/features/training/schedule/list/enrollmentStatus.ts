// The viewer's standing towards one class or occurrence: what the class item
// and the class page offer (join, a badge, or nothing).
import { effectiveEnd, isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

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

export interface EnrollmentContext {
  /** The signed-in user, or null. */
  viewerId: number | null | undefined;
  zone: string;
  now: number;
  /**
   * The schedule list reads assistants from the class record (`id`) and
   * recognises full classes; the class page passes the service's assistant
   * list (`userId`) and recognises a full class by its button.
   */
  where: 'list' | 'page';
  pageAssistantIds?: readonly number[];
}

type Loose = Record<string, unknown>;

const idOf = (value: unknown): unknown => (typeof value === 'object' && value !== null ? (value as Loose).id : undefined);
const professorOf = (record: Loose): unknown => record.professor_id ?? idOf(record.professor);

function listedIds(entries: unknown, ...fields: string[]): unknown[] {
  if (!Array.isArray(entries)) return [];
  return entries.flatMap((entry) => (typeof entry === 'object' && entry !== null ? fields.map((field) => (entry as Loose)[field]) : []));
}

function storedClassStatus(record: Loose, viewerId: number, context: EnrollmentContext): EnrollmentStatus | undefined {
  if (professorOf(record) === viewerId) return 'enrolled_as_professor';
  const assistants = context.where === 'page' ? (context.pageAssistantIds ?? []) : listedIds(record.assistants, 'id');
  if (assistants.includes(viewerId)) return 'enrolled_as_assistant';
  // A canceled booking is no booking: the canceled and full checks still apply.
  if (record.is_enrolled === true && record.enrollment_status !== 'canceled') {
    return record.enrollment_status === 'attended' ? 'enrolled_attended' : 'enrolled_as_student';
  }
  if (record.status === 'canceled') return 'canceled';
  const capacity = record.max_capacity;
  const count = typeof record.participants_count === 'number' ? record.participants_count : 0;
  if (context.where === 'list' && typeof capacity === 'number' && capacity > 0 && count >= capacity) return 'full';
  return undefined;
}

function occurrenceStatus(rule: Loose, viewerId: number, context: EnrollmentContext): EnrollmentStatus | undefined {
  if (context.where !== 'list') return undefined;
  if (professorOf(rule) === viewerId) return 'enrolled_as_professor';
  if (listedIds(rule.assistants, 'userId', 'id').includes(viewerId)) return 'enrolled_as_assistant';
  return undefined;
}

export function enrollmentStatus(item: ScheduleItem, context: EnrollmentContext): EnrollmentStatus {
  const { viewerId } = context;
  if (viewerId === null || viewerId === undefined) return 'not_authenticated';
  if (effectiveEnd(item, context.zone, new Date(context.now)).getTime() < context.now) return 'past';
  const decided = isOccurrence(item)
    ? occurrenceStatus((item.recurrence_rule ?? {}) as Loose, viewerId, context)
    : storedClassStatus(item as Loose, viewerId, context);
  return decided ?? 'can_enroll';
}
