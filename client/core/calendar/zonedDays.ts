// Local days of a named time zone as instants: a timetable kept in one zone
// reads the same on every device, so its days are not the device's days.
import { DAY_MS } from '@/core/calendar/calendarDays';

const formats = new Map<string, Intl.DateTimeFormat>();

function formatFor(zone: string): Intl.DateTimeFormat {
  let format = formats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    formats.set(zone, format);
  }
  return format;
}

// Offsets change only at quarter hours of UTC in every zone in use, so one
// reading serves a whole quarter hour; a busy week asks hundreds of times per draw.
const QUARTER_HOUR_MS = 900_000;
const offsetCache = new Map<string, number>();

/** Local minus UTC at an instant, in milliseconds (whole seconds). */
export function zoneOffset(instant: number, zone: string): number {
  const key = `${zone}|${Math.floor(instant / QUARTER_HOUR_MS)}`;
  let offset = offsetCache.get(key);
  if (offset === undefined) {
    if (offsetCache.size > 10_000) offsetCache.clear();
    offset = readOffset(Math.floor(instant / QUARTER_HOUR_MS) * QUARTER_HOUR_MS, zone);
    offsetCache.set(key, offset);
  }
  return offset;
}

function readOffset(instant: number, zone: string): number {
  const fields: Record<string, number> = {};
  for (const part of formatFor(zone).formatToParts(instant)) if (part.type !== 'literal') fields[part.type] = Number(part.value);
  const wall = Date.UTC(fields.year!, fields.month! - 1, fields.day!, fields.hour!, fields.minute!, fields.second!);
  return wall - Math.floor(instant / 1000) * 1000;
}

/** The local day (day number) of an instant in the zone. */
export function zonedDay(instant: number, zone: string): number {
  return Math.floor((instant + zoneOffset(instant, zone)) / DAY_MS);
}

/**
 * The instant a wall-clock time (milliseconds since 1970 in UTC fields) has in
 * the zone; a time skipped by a change to summer time reads with the earlier offset.
 */
export function zonedInstant(wall: number, zone: string): number {
  const first = wall - zoneOffset(wall, zone);
  const second = wall - zoneOffset(first, zone);
  return zoneOffset(second, zone) === wall - second ? second : first;
}

/** First and last millisecond of a local day in the zone. */
export function zonedDayBounds(day: number, zone: string): { start: number; end: number } {
  return { start: zonedInstant(day * DAY_MS, zone), end: zonedInstant((day + 1) * DAY_MS, zone) - 1 };
}

/** First millisecond of `firstDay` to last millisecond of `lastDay`, as ISO instants for a window query. */
export function zonedWindow(firstDay: number, lastDay: number, zone: string): { start: string; end: string } {
  return {
    start: new Date(zonedDayBounds(firstDay, zone).start).toISOString(),
    end: new Date(zonedDayBounds(lastDay, zone).end).toISOString(),
  };
}
