// Local days of a named time zone as instants: a timetable kept in one zone
// reads the same on every device, so its days are not the device's days.
import { DAY_MS } from '@/core/calendar/calendarDays';
import { offsetsOf } from '@/core/calendar/zoneOffsets';

/** Local minus UTC at an instant, in milliseconds (whole seconds). */
export function zoneOffset(instant: number, zone: string): number {
  return offsetsOf(zone).offsetAt(instant);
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
