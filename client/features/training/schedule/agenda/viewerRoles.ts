// How the viewer stands to a schedule item: teaching it, assisting it, booked in it.
import { isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

type Loose = Record<string, unknown>;

const idOf = (value: unknown): unknown => (typeof value === 'object' && value !== null ? (value as Loose).id : undefined);

/** The professor of a class, or of the rule behind an occurrence (`professor_id`, else `professor.id`). */
function professorOf(record: Loose): unknown {
  return record.professor_id ?? idOf(record.professor);
}

/** Assistant ids listed by `assistant_ids` or by `assistants` entries (`id` on classes, `userId` on rules). */
function assistantIdsOf(record: Loose, entryKey: 'id' | 'userId'): unknown[] {
  const ids = Array.isArray(record.assistant_ids) ? [...(record.assistant_ids as unknown[])] : [];
  if (Array.isArray(record.assistants)) {
    for (const entry of record.assistants as Loose[]) {
      if (typeof entry === 'object' && entry !== null) ids.push(entry[entryKey]);
    }
  }
  return ids;
}

/** The record that says who teaches: the class itself, or an occurrence's rule. */
const staffRecord = (item: ScheduleItem): Loose => (isOccurrence(item) ? (item.recurrence_rule as Loose) : (item as Loose));

export function isViewerProfessor(item: ScheduleItem, viewerId: number | undefined): boolean {
  return viewerId !== undefined && professorOf(staffRecord(item)) === viewerId;
}

export function isViewerAssistant(item: ScheduleItem, viewerId: number | undefined): boolean {
  if (viewerId === undefined) return false;
  return assistantIdsOf(staffRecord(item), isOccurrence(item) ? 'userId' : 'id').includes(viewerId);
}

/** Booked in a stored class (a canceled booking is no booking). */
export function isViewerEnrolled(item: ScheduleItem): boolean {
  if (isOccurrence(item)) return false;
  return item.is_enrolled === true && item.enrollment_status !== 'canceled';
}
