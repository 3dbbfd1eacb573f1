// Period titles, weekday names and times of the agenda, in the interface language.
import { DAY_MS, dateOf } from '@/core/calendar/calendarDays';

// Day numbers and wall-clock times hold their fields in UTC: format them there.
const asDate = (day: number) => new Date(day * DAY_MS);
const capitalise = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

// Building a formatter costs far more than using one: a busy week formats hundreds of times per draw.
const formatters = new Map<string, Intl.DateTimeFormat>();

// Keyed by the options' own name: no serialising per call.
function format(locale: string, name: string, options: Intl.DateTimeFormatOptions, at: number): string {
  const key = `${locale}|${name}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(locale, { ...options, timeZone: 'UTC' });
    formatters.set(key, formatter);
  }
  return formatter.format(at);
}

/** "9 - 15 March" in one month; "30 Mar - 5 Apr" across two (any "." dropped). */
export function weekTitle(first: number, last: number, locale: string): string {
  const [, firstMonth, firstDate] = dateOf(first);
  const [, lastMonth, lastDate] = dateOf(last);
  if (firstMonth === lastMonth) return `${firstDate} - ${lastDate} ${capitalise(format(locale, 'month-long', { month: 'long' }, asDate(last).getTime()))}`;
  const short = (day: number) => format(locale, 'month-short', { month: 'short' }, asDate(day).getTime()).replace(/\./g, '');
  return `${firstDate} ${short(first)} - ${lastDate} ${short(last)}`;
}

/** "March 2026", first letter upper-cased. */
export function monthTitle(day: number, locale: string): string {
  const at = asDate(day).getTime();
  return `${capitalise(format(locale, 'month-long', { month: 'long' }, at))} ${dateOf(day)[0]}`;
}

export function weekdayName(day: number, locale: string, width: 'long' | 'short'): string {
  return format(locale, `weekday-${width}`, { weekday: width }, asDate(day).getTime());
}

export function monthName(day: number, locale: string): string {
  return format(locale, 'month-long', { month: 'long' }, asDate(day).getTime());
}

/** The locale's hour and two-digit minutes of a wall-clock time. */
export function wallTime(wall: number, locale: string): string {
  return format(locale, 'time', { hour: 'numeric', minute: '2-digit' }, wall);
}
