// The simple class list: classes grouped by the local day they start on.
import type { ClassRecord } from '@/features/training/classes/api/types';
import { instantOfText, wallAt, DAY_MS } from '@/features/training/classes/recurrence/wallClock';

export interface CourseDay {
  /** Days since 1970-01-01 in the zone: groups and sorts the days. */
  day: number;
  /** The first class's start, to write the day's header. */
  instant: number;
  classes: { record: ClassRecord; start: number; end: number | undefined }[];
}

/** A class's start on these pages: `start_time`, else the dates the class page reads. */
export function courseStart(record: ClassRecord, zone: string): number | undefined {
  const text = typeof record.start_time === 'string' && record.start_time !== '' ? record.start_time : record.actual_date || record.original_date;
  return instantOfText(text, zone);
}

function courseEnd(record: ClassRecord, start: number, zone: string): number | undefined {
  const end = typeof record.end_time === 'string' ? instantOfText(record.end_time, zone) : undefined;
  if (end !== undefined) return end;
  return typeof record.duration_min === 'number' && record.duration_min > 0 ? start + record.duration_min * 60_000 : undefined;
}

/** Days ascending, classes by start within a day; classes without a readable date are left out. */
export function groupCoursesByDay(records: readonly ClassRecord[], zone: string): CourseDay[] {
  const days = new Map<number, CourseDay>();
  for (const record of records) {
    const start = courseStart(record, zone);
    if (start === undefined) continue;
    const day = Math.floor(wallAt(start, zone) / DAY_MS);
    const group = days.get(day) ?? { day, instant: start, classes: [] };
    group.classes.push({ record, start, end: courseEnd(record, start, zone) });
    group.instant = Math.min(group.instant, start);
    days.set(day, group);
  }
  const sorted = [...days.values()].sort((a, b) => a.day - b.day);
  for (const group of sorted) group.classes.sort((a, b) => a.start - b.start);
  return sorted;
}

/** Whether the instant falls on today in the zone. */
export function isToday(instant: number, zone: string, now: number): boolean {
  return Math.floor(wallAt(instant, zone) / DAY_MS) === Math.floor(wallAt(now, zone) / DAY_MS);
}
