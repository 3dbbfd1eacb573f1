// Schedule items under their local calendar day, in the academy's zone.
import { effectiveStart } from '@/features/training/classes/recurrence/scheduleItems';
import type { Occurrence, ClassRecord } from '@/features/training/classes/recurrence/types';
import { DAY_MS, civilDate, formatDay, wallAt } from '@/features/training/classes/recurrence/wallClock';

export interface DateGroup<T> {
  /** Days since 1970-01-01 of the local date. */
  day: number;
  /** "yyyy-MM-dd" */
  date: string;
  items: T[];
}

/** The local calendar day (days since 1970-01-01) of an instant in the zone. */
export function localDay(instant: number, zone: string): number {
  return Math.floor(wallAt(instant, zone) / DAY_MS);
}

/** Groups ascending by local date; inside a day, by start. */
export function groupByDate<T extends Occurrence | ClassRecord>(items: readonly T[], zone: string, now: number = Date.now()): DateGroup<T>[] {
  const starts = items.map((item) => ({ item, start: effectiveStart(item, zone, new Date(now)).getTime() }));
  starts.sort((a, b) => a.start - b.start);
  const groups: DateGroup<T>[] = [];
  for (const { item, start } of starts) {
    const day = localDay(start, zone);
    const last = groups.at(-1);
    if (last && last.day === day) last.items.push(item);
    else groups.push({ day, date: formatDay(day), items: [item] });
  }
  return groups;
}

const frenchDay = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', timeZone: 'UTC' });
const frenchDayWithYear = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });

/** A group's header, in French whatever the interface language: "Lundi 5 janvier", with the year when it is not this year's. */
export function dayHeader(day: number, today: number): string {
  const sameYear = civilDate(day)[0] === civilDate(today)[0];
  const [year, month, date] = civilDate(day);
  const noon = Date.UTC(year, month - 1, date, 12);
  const text = (sameYear ? frenchDay : frenchDayWithYear).format(noon);
  return text.charAt(0).toUpperCase() + text.slice(1);
}

