// What a schedule item is, and when it starts and ends.
import { DAY_MS, instantOfText, wallAt } from './wallClock';
import type { ClassRecord, Occurrence, ScheduledClass } from './types';

/** An occurrence a rule schedules and no stored class stands for yet. */
export function isOccurrence(item: object): item is Occurrence {
  return 'occurrenceKey' in item && (item as { isJoined?: unknown }).isJoined === false;
}

/** A stored class (the record exists; the viewer need not have joined it). */
export function isStoredClass(item: object): item is ScheduledClass {
  return 'id' in item && (item as { isJoined?: unknown }).isJoined === true;
}

/** A competition shown beside classes: a date and a name, none of the schedule flags. */
export function isCompetitionItem(item: object): item is { date: string; name: string } {
  return 'date' in item && 'name' in item && !('occurrenceKey' in item) && !('isJoined' in item);
}

/**
 * When an item starts: an occurrence's start; a class's new date when it was
 * moved, else the date the rule scheduled; now when a class has neither.
 */
export function effectiveStart(item: Occurrence | ClassRecord, zone: string, now: Date = new Date()): Date {
  if (isOccurrence(item)) return new Date(instantOfText(item.start_date, zone) ?? now.getTime());
  const text = item.status === 'moved' && item.actual_date ? item.actual_date : item.original_date;
  const instant = instantOfText(text, zone);
  return new Date(instant ?? now.getTime());
}

/** When an item ends: an occurrence's end; a class's start plus its length, or 60 minutes without one. */
export function effectiveEnd(item: Occurrence | ClassRecord, zone: string, now: Date = new Date()): Date {
  if (isOccurrence(item)) return new Date(instantOfText(item.end_date, zone) ?? now.getTime());
  const minutes = item.duration_min != null && item.duration_min > 0 ? item.duration_min : 60;
  return new Date(effectiveStart(item, zone, now).getTime() + minutes * 60_000);
}

/** Whether an item starts and ends on different local calendar days of the zone. */
export function spansMidnight(item: Occurrence | ClassRecord, zone: string, now: Date = new Date()): boolean {
  const day = (date: Date) => Math.floor(wallAt(date.getTime(), zone) / DAY_MS);
  return day(effectiveStart(item, zone, now)) !== day(effectiveEnd(item, zone, now));
}
