// Where an agenda item opens: the class page, by id for a stored class, by the
// rule's occurrence otherwise (the page stores it on arrival).
import { isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

export const COURSE_PAGE = '/course-modal';

export function coursePagePath(item: ScheduleItem, academyId: number): string {
  const params = new URLSearchParams();
  if (!isOccurrence(item)) {
    params.set('id', String(item.id));
    params.set('academyId', String(academyId));
  } else {
    params.set('recurrenceRuleId', String(item.recurrence_rule_id ?? ''));
    params.set('academyId', String(academyId));
    params.set('date', item.start_date);
    params.set('start_date', item.start_date);
    params.set('end_date', item.end_date);
    params.set('title', item.title);
    params.set('description', item.description ?? '');
    params.set('duration_min', String(item.duration_min));
  }
  return `${COURSE_PAGE}?${params.toString()}`;
}
