// Schedule items placed under the local days of the academy's zone, with a
// continuation copy on the next day for an item that runs past midnight.
import { DAY_MS } from '@/core/calendar/calendarDays';
import { zoneOffset } from '@/core/calendar/zonedDays';
import { effectiveEnd, effectiveStart, isOccurrence } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

export interface GridEntry {
  item: ScheduleItem;
  /** Stable per item and day: a continuation differs from its first part. */
  key: string;
  /** The local day the entry is drawn under. */
  day: number;
  /** Instants of the item's real start and end. */
  start: number;
  end: number;
  /** Wall-clock start and end (local time in UTC fields). */
  startWall: number;
  endWall: number;
  /** The part of an item that began the day before, drawn from 00:00. */
  continuation: boolean;
}

export function itemKey(item: ScheduleItem): string {
  return isOccurrence(item) ? `o-${item.occurrenceKey}` : `c-${item.id}`;
}

/** Whether the entry's first part runs into the next local day. */
export const runsPastMidnight = (entry: GridEntry) => Math.floor((entry.endWall - 1) / DAY_MS) > Math.floor(entry.startWall / DAY_MS);

/**
 * Entries by day for the days in [firstDay, lastDay]: items starting outside
 * are dropped, each day is sorted continuations first, then by start.
 */
export function entriesByDay(
  items: readonly ScheduleItem[],
  zone: string,
  firstDay: number,
  lastDay: number,
  withContinuations: boolean,
): Map<number, GridEntry[]> {
  const byDay = new Map<number, GridEntry[]>();
  for (let day = firstDay; day <= lastDay; day += 1) byDay.set(day, []);
  for (const item of items) {
    const start = effectiveStart(item, zone).getTime();
    const end = effectiveEnd(item, zone).getTime();
    const startWall = start + zoneOffset(start, zone);
    const endWall = end + zoneOffset(end, zone);
    const day = Math.floor(startWall / DAY_MS);
    const key = itemKey(item);
    const entry: GridEntry = { item, key, day, start, end, startWall, endWall, continuation: false };
    byDay.get(day)?.push(entry);
    if (withContinuations && runsPastMidnight(entry)) {
      byDay.get(day + 1)?.push({ ...entry, key: `${key}-next`, day: day + 1, continuation: true });
    }
  }
  for (const entries of byDay.values()) {
    entries.sort((a, b) => Number(b.continuation) - Number(a.continuation) || a.start - b.start);
  }
  return byDay;
}
