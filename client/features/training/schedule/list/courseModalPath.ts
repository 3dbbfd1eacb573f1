// Where a schedule item opens: the class page, with a stored class's id or an
// occurrence's details (the page stores the occurrence on arrival).
import { isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

export function courseModalPath(item: ScheduleItem, academyId: number): string {
  if (!isOccurrence(item)) {
    return `/course-modal?${new URLSearchParams({ id: String(item.id), academyId: String(item.academy_id ?? academyId) }).toString()}`;
  }
  const query = new URLSearchParams({
    recurrenceRuleId: String(item.recurrence_rule_id ?? ''),
    academyId: String(item.academy_id ?? academyId),
    date: item.start_date,
    start_date: item.start_date,
    end_date: item.end_date,
    title: item.title,
    description: item.description ?? '',
    duration_min: String(item.duration_min),
  });
  return `/course-modal?${query.toString()}`;
}
