// Date and time fields show and take wall-clock times of the academy's zone,
// not of the device: an owner abroad still types the academy's 19:00.
import { DAY_MS, formatDay, formatWall, instantOf, instantOfText, parseMoment, wallAt } from '@/features/training/classes/recurrence/wallClock';

/** The value of a date-time field ("yyyy-MM-ddTHH:mm") for an instant's text; empty when unreadable. */
export function toDateTimeField(text: string | null | undefined, zone: string): string {
  const instant = instantOfText(text, zone);
  return instant === undefined ? '' : formatWall(wallAt(instant, zone)).slice(0, 16);
}

/** The ISO instant a date-time field's value names in the zone; null when empty or malformed. */
export function fromDateTimeField(value: string, zone: string): string | null {
  const moment = parseMoment(value);
  return moment?.kind === 'wall' ? new Date(instantOf(moment.wall, zone)).toISOString() : null;
}

/** Today's date in the zone, "yyyy-MM-dd" (the earliest end day the form accepts). */
export function todayIn(zone: string, now: Date): string {
  return formatDay(Math.floor(wallAt(now.getTime(), zone) / DAY_MS));
}

/** The zone's calendar month of an instant's text: [year, month 1–12]; undefined when unreadable. */
export function monthOf(text: string | null | undefined, zone: string): [number, number] | undefined {
  const field = toDateTimeField(text, zone);
  return field === '' ? undefined : [Number(field.slice(0, 4)), Number(field.slice(5, 7))];
}
