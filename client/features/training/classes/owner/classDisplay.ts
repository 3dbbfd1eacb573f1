import { getDateLocaleFor } from '@/core/i18n/dateFormat';
import { ownerClassInstant } from '@/features/training/classes/owner/classFilters';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';
import { MINUTE_MS, formatWall, wallAt } from '@/features/training/classes/recurrence/wallClock';

/** "HH:mm" of an instant in the zone. */
export function clockAt(instant: number, zone: string): string {
  return formatWall(wallAt(instant, zone)).slice(11, 16);
}

export interface ClassTimes {
  start: number;
  end: number;
  duration: number;
}

/** Where the class takes place (its moved date, else its scheduled one) and for how long. */
export function classTimes(record: ClassRecord, zone: string): ClassTimes | undefined {
  const start = ownerClassInstant(record, zone);
  if (start === undefined) return undefined;
  const duration = typeof record.duration_min === 'number' ? record.duration_min : 0;
  return { start, end: start + duration * MINUTE_MS, duration };
}

function parts(instant: number, zone: string, language: string, options: Intl.DateTimeFormatOptions): Record<string, string> {
  const format = new Intl.DateTimeFormat(getDateLocaleFor(language), { ...options, timeZone: zone });
  return Object.fromEntries(format.formatToParts(instant).map((part) => [part.type, part.value]));
}

/** The card's date: the weekday, the day number and the month, in the interface language. */
export function cardDate(instant: number, zone: string, language: string): { weekday: string; day: string; month: string } {
  const { weekday = '', day = '', month = '' } = parts(instant, zone, language, { weekday: 'short', day: 'numeric', month: 'short' });
  return { weekday, day, month };
}

/** "Monday 14 December 2026": weekday, day, month name and year, in the interface language. */
export function longDate(instant: number, zone: string, language: string): string {
  const { weekday = '', day = '', month = '', year = '' } = parts(instant, zone, language, {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  });
  return `${weekday} ${day} ${month} ${year}`;
}
