// The offsets of named time zones, read from Intl once per UTC day and zone:
// the one reader behind every zone-aware date in the client.
import { DAY_MS, dayOf } from '@/core/calendar/calendarDays';

const MINUTE_MS = 60_000;

/**
 * The offsets of one zone, read from Intl and kept per UTC day: at most one
 * change per day, which holds for every zone since long before any class.
 */
class ZoneOffsets {
  private readonly format: Intl.DateTimeFormat;
  private readonly dayStarts = new Map<number, number>();
  private readonly changes = new Map<number, { at: number; before: number; after: number }>();

  constructor(zone: string) {
    this.format = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
  }

  /** Local minus UTC, in milliseconds, at that instant. */
  offsetAt(instant: number): number {
    const day = Math.floor(instant / DAY_MS);
    const before = this.dayStart(day);
    const after = this.dayStart(day + 1);
    if (before === after) return before;
    let change = this.changes.get(day);
    if (!change) {
      // The change lies in (low, high]: find its minute.
      let low = day * DAY_MS;
      let high = low + DAY_MS;
      while (high - low > MINUTE_MS) {
        const middle = low + Math.floor((high - low) / 2 / MINUTE_MS) * MINUTE_MS;
        if (this.read(middle) === before) low = middle;
        else high = middle;
      }
      change = { at: high, before, after };
      this.changes.set(day, change);
    }
    return instant < change.at ? change.before : change.after;
  }

  private dayStart(day: number): number {
    let offset = this.dayStarts.get(day);
    if (offset === undefined) {
      offset = this.read(day * DAY_MS);
      this.dayStarts.set(day, offset);
    }
    return offset;
  }

  private read(instant: number): number {
    const fields: Record<string, number> = {};
    for (const part of this.format.formatToParts(instant)) if (part.type !== 'literal') fields[part.type] = Number(part.value);
    const wall = dayOf(fields.year!, fields.month!, fields.day!) * DAY_MS + ((fields.hour! * 60 + fields.minute!) * 60 + fields.second!) * 1000;
    return wall - Math.floor(instant / 1000) * 1000;
  }
}

const zones = new Map<string, ZoneOffsets>();

/** The offsets of a zone; throws a RangeError for a name the runtime does not know. */
export function offsetsOf(zone: string): ZoneOffsets {
  let offsets = zones.get(zone);
  if (!offsets) {
    offsets = new ZoneOffsets(zone);
    zones.set(zone, offsets);
  }
  return offsets;
}
