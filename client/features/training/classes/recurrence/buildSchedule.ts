// A window of an academy's timetable: its rules' occurrences merged with its
// stored classes, all in the academy's zone.
import { expandRecurrenceRule } from './expandRecurrenceRule';
import { mergeOccurrencesWithClasses } from './mergeOccurrencesWithClasses';
import type { ClassRecord, RecurrenceRule, ScheduleItem } from './types';

/** Without any rule the stored classes are shown as they come, each marked as stored. */
export function buildSchedule(
  rules: readonly RecurrenceRule[],
  classes: readonly ClassRecord[],
  windowStart: Date,
  windowEnd: Date,
  zone: string,
): ScheduleItem[] {
  if (rules.length === 0) return classes.map((record) => ({ ...record, isJoined: true }));
  const occurrences = rules.flatMap((rule) => expandRecurrenceRule(rule, windowStart, windowEnd, zone));
  return mergeOccurrencesWithClasses(occurrences, classes, zone);
}
