import type { ClassRecord } from '@/features/training/classes/recurrence/types';
import { instantOfText } from '@/features/training/classes/recurrence/wallClock';
import type { ClassFilters, ClassSort } from '@/features/training/classes/owner/ownerClassesStore';

const frenchCollator = new Intl.Collator('fr');

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

/** A class's date on the owner screens: where it takes place, else where it was scheduled. */
export function ownerClassInstant(record: ClassRecord, zone: string): number | undefined {
  const text = record.actual_date || record.original_date || textOf(record.start_time);
  return instantOfText(text, zone);
}

function inDates(record: ClassRecord, filters: ClassFilters, zone: string): boolean {
  const start = instantOfText(filters.startDate, zone);
  const end = instantOfText(filters.endDate, zone);
  if (start === undefined && end === undefined) return true;
  const at = ownerClassInstant(record, zone);
  if (at === undefined) return false;
  return (start === undefined || at >= start) && (end === undefined || at <= end);
}

/** The classes that pass every filter; wall-clock dates are read in the academy's zone. */
export function filterClasses(classes: readonly ClassRecord[], filters: ClassFilters, zone: string): ClassRecord[] {
  const search = filters.search.trim().toLowerCase();
  return classes.filter((record) => {
    if (search && !`${textOf(record.title)}\n${textOf(record.description)}`.toLowerCase().includes(search)) return false;
    if (filters.status !== 'all' && (record.status || 'normal') !== filters.status) return false;
    if (filters.recurrenceRuleId !== undefined && record.recurrence_rule_id !== filters.recurrenceRuleId) return false;
    return inDates(record, filters, zone);
  });
}

/** A new list in the chosen order; an unreadable date counts as the earliest. */
export function sortClasses(classes: readonly ClassRecord[], sortBy: ClassSort, zone: string): ClassRecord[] {
  const sorted = [...classes];
  if (sortBy === 'title-asc' || sortBy === 'title-desc') {
    const sign = sortBy === 'title-asc' ? 1 : -1;
    return sorted.sort((a, b) => sign * frenchCollator.compare(textOf(a.title), textOf(b.title)));
  }
  const sign = sortBy === 'date-asc' ? 1 : -1;
  const dateOf = new Map(sorted.map((record) => [record, ownerClassInstant(record, zone) ?? Number.NEGATIVE_INFINITY]));
  return sorted.sort((a, b) => {
    const difference = (dateOf.get(a) ?? 0) - (dateOf.get(b) ?? 0);
    return difference === 0 || Number.isNaN(difference) ? 0 : sign * Math.sign(difference);
  });
}
