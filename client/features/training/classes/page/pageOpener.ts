// Which schedule element opened the class page, so closing the page can put
// focus back on it. Kept in memory only: it matters for the next return to
// the schedule and for nothing after a reload.
import { isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

let remembered: string | null = null;

function occurrenceKey(ruleId: number | string | undefined, date: string): string {
  return `rule:${ruleId ?? ''}@${date}`;
}

function classKey(id: number): string {
  return `class:${id}`;
}

/** The key an item's opener carries in `data-opener`; the same for every box drawn for the item. */
export function openerKey(item: ScheduleItem): string {
  return isOccurrence(item) ? occurrenceKey(item.recurrence_rule_id, item.start_date) : classKey(item.id);
}

export function rememberOpener(key: string): void {
  remembered = key;
}

/**
 * The page stored the occurrence it was opened on: once back, the schedule
 * draws the stored class in its place, under the class's key.
 */
export function openerStored(ruleId: number, date: string, id: number): void {
  if (remembered === occurrenceKey(ruleId, date)) remembered = classKey(id);
}

/** The remembered key, handed out once. */
export function takeOpener(): string | null {
  const key = remembered;
  remembered = null;
  return key;
}
