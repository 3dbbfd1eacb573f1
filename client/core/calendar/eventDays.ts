// Events that cover whole local days (a competition from its date to its end
// date): which days they cover and when they are over, in a zone.
import { dayOf } from '@/core/calendar/calendarDays';
import { zonedDayBounds } from '@/core/calendar/zonedDays';

/** The day number of the "yyyy-MM-dd" a date text starts with; undefined when it has none. */
export function dayOfText(text: string | null | undefined): number | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text ?? '');
  if (!match) return undefined;
  return dayOf(Number(match[1]), Number(match[2]), Number(match[3]));
}

/** First and last day an event covers: its date to its end date (its date alone without one, or with an earlier one). */
export function coveredDays(date: string, endDate?: string | null): { first: number; last: number } | undefined {
  const first = dayOfText(date);
  if (first === undefined) return undefined;
  const end = dayOfText(endDate);
  return { first, last: end !== undefined && end > first ? end : first };
}

/** Over once the end of its last local day in the zone has gone by. */
export function isEventOver(lastDay: number, zone: string, now: number): boolean {
  return zonedDayBounds(lastDay, zone).end < now;
}
