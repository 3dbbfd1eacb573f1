// Wall-clock times in a named time zone, without the device's own zone: an
// academy's timetable reads the same on every device. Times are numbers of
// milliseconds; a "wall" number holds the local date and time in UTC fields.

import { offsetsOf } from '@/core/calendar/zoneOffsets';

export const MINUTE_MS = 60_000;
export const DAY_MS = 86_400_000;

/** Days since 1970-01-01 of a calendar date (proleptic Gregorian). */
export function dayNumber(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/** The calendar date of a day number: [year, month 1–12, day]. */
export function civilDate(days: number): [number, number, number] {
  const z = days + 719468;
  const era = Math.floor(z / 146097);
  const dayOfEra = z - era * 146097;
  const yearOfEra = Math.floor((dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36524) - Math.floor(dayOfEra / 146096)) / 365);
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const mp = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  return [era * 400 + yearOfEra + (month <= 2 ? 1 : 0), month, day];
}

/** Monday 0 … Sunday 6 (1970-01-01 was a Thursday). */
export function weekdayIndex(days: number): number {
  return (((days + 3) % 7) + 7) % 7;
}

const pad2 = (n: number) => (n < 10 ? `0${n}` : String(n));

/** "yyyy-MM-dd" of a day number. */
export function formatDay(days: number): string {
  const [y, m, d] = civilDate(days);
  return `${y}-${pad2(m)}-${pad2(d)}`;
}

/** "yyyy-MM-ddTHH:mm:ss" of a wall-clock time. */
export function formatWall(wall: number): string {
  const days = Math.floor(wall / DAY_MS);
  const seconds = Math.floor((wall - days * DAY_MS) / 1000);
  return `${formatDay(days)}T${pad2(Math.floor(seconds / 3600))}:${pad2(Math.floor(seconds / 60) % 60)}:${pad2(seconds % 60)}`;
}

/** A time as sent on the wire: a wall-clock time, or an instant when it carries "Z" or an offset. */
export type Moment = { kind: 'wall'; wall: number } | { kind: 'instant'; instant: number };

/** The number written by `count` digits at `at`, or NaN. */
function digitsAt(text: string, at: number, count: number): number {
  let value = 0;
  for (let i = at; i < at + count; i += 1) {
    const digit = text.charCodeAt(i) - 48;
    if (!(digit >= 0 && digit <= 9)) return NaN;
    value = value * 10 + digit;
  }
  return value;
}

/**
 * "2026-03-02T19:00[:00[.000]]" with an optional "Z" or "±HH:MM" ("±HHMM");
 * undefined when malformed. Read character by character: the schedule parses
 * thousands of class dates per view.
 */
export function parseMoment(text: string): Moment | undefined {
  if (text.length < 16 || text[4] !== '-' || text[7] !== '-' || (text[10] !== 'T' && text[10] !== ' ') || text[13] !== ':') return undefined;
  const year = digitsAt(text, 0, 4);
  const month = digitsAt(text, 5, 2);
  const day = digitsAt(text, 8, 2);
  const hour = digitsAt(text, 11, 2);
  const minute = digitsAt(text, 14, 2);
  let second = 0;
  let at = 16;
  if (text[at] === ':') {
    second = digitsAt(text, at + 1, 2);
    at += 3;
    if (text[at] === '.') {
      const fraction = at + 1;
      at = fraction;
      while (at < text.length && text.charCodeAt(at) >= 48 && text.charCodeAt(at) <= 57) at += 1;
      if (at === fraction) return undefined;
    }
  }
  if (!(month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 && second <= 59)) return undefined;
  const days = dayNumber(year, month, day);
  if (civilDate(days)[2] !== day) return undefined;
  const wall = days * DAY_MS + ((hour * 60 + minute) * 60 + second) * 1000;
  if (at === text.length) return { kind: 'wall', wall };
  if (text[at] === 'Z' && at + 1 === text.length) return { kind: 'instant', instant: wall };
  const sign = text[at] === '+' ? 1 : text[at] === '-' ? -1 : 0;
  const offsetHours = digitsAt(text, at + 1, 2);
  const minutesAt = text[at + 3] === ':' ? at + 4 : at + 3;
  const offsetMinutes = digitsAt(text, minutesAt, 2);
  if (sign === 0 || minutesAt + 2 !== text.length || !(offsetHours <= 23 && offsetMinutes <= 59)) return undefined;
  return { kind: 'instant', instant: wall - sign * (offsetHours * 60 + offsetMinutes) * MINUTE_MS };
}

/** The wall-clock time in the zone at an instant. */
export function wallAt(instant: number, zone: string): number {
  return instant + offsetsOf(zone).offsetAt(instant);
}

/**
 * The instant of a wall-clock time in the zone. A time that a change to summer
 * time skips moves forward by the change (02:30 becomes 03:30); a time that
 * occurs twice is the first one.
 */
export function instantOf(wall: number, zone: string): number {
  const offsets = offsetsOf(zone);
  const before = offsets.offsetAt(wall - DAY_MS);
  const after = offsets.offsetAt(wall + DAY_MS);
  if (before === after) return wall - before;
  const earlier = wall - before;
  if (offsets.offsetAt(earlier) === before) return earlier;
  const later = wall - after;
  if (offsets.offsetAt(later) === after) return later;
  // Skipped: read with the offset in force before the change.
  return earlier;
}

export function momentInstant(moment: Moment, zone: string): number {
  return moment.kind === 'instant' ? moment.instant : instantOf(moment.wall, zone);
}

/** An ISO text with the zone's offset: "2026-03-29T03:30:00+02:00". */
export function formatInstant(instant: number, zone: string): string {
  const offset = offsetsOf(zone).offsetAt(instant);
  const minutes = Math.round(Math.abs(offset) / MINUTE_MS);
  return `${formatWall(instant + offset)}${offset < 0 ? '-' : '+'}${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`;
}

/** The instant of an ISO text (wall-clock texts are read in the zone); undefined when unreadable. */
export function instantOfText(text: string | null | undefined, zone: string): number | undefined {
  if (!text) return undefined;
  const moment = parseMoment(text);
  if (moment) return momentInstant(moment, zone);
  const parsed = Date.parse(text);
  return Number.isNaN(parsed) ? undefined : parsed;
}
