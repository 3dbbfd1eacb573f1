// Side-by-side columns for the entries of one day whose times overlap, and the
// box each entry gets in the hour grid.
import { DAY_MS } from '@/core/calendar/calendarDays';
import { runsPastMidnight, type GridEntry } from './gridEntries';

export const HOUR_HEIGHT = 80;
export const MIN_BOX_HEIGHT = 30;
const HOUR_MS = 3_600_000;

export interface LaidOutEntry {
  entry: GridEntry;
  column: number;
  columns: number;
}

/** Start and end used to decide overlaps: a continuation from 00:00, a first part until the day's end. */
function span(entry: GridEntry): [number, number] {
  const dayStart = entry.day * DAY_MS;
  if (entry.continuation) return [dayStart, entry.endWall];
  return [entry.startWall, runsPastMidnight(entry) ? dayStart + DAY_MS - 1 : entry.endWall];
}

/**
 * Groups of overlapping entries, each entry in the first column free at its
 * start; every entry of a group reports the group's column count.
 */
export function layoutEvents(entries: readonly GridEntry[]): LaidOutEntry[] {
  const sorted = entries.map((entry) => ({ entry, span: span(entry) })).sort((a, b) => a.span[0] - b.span[0]);
  const result: LaidOutEntry[] = [];
  let group: LaidOutEntry[] = [];
  let columnEnds: number[] = [];
  let groupEnd = -Infinity;
  const closeGroup = () => {
    for (const placed of group) placed.columns = columnEnds.length;
    result.push(...group);
    group = [];
    columnEnds = [];
  };
  for (const { entry, span: [start, end] } of sorted) {
    if (start >= groupEnd) {
      closeGroup();
      groupEnd = end;
    } else {
      groupEnd = Math.max(groupEnd, end);
    }
    let column = columnEnds.findIndex((columnEnd) => columnEnd <= start);
    if (column === -1) {
      column = columnEnds.length;
      columnEnds.push(end);
    } else {
      columnEnds[column] = end;
    }
    group.push({ entry, column, columns: 0 });
  }
  closeGroup();
  return result;
}

/** Hours from the entry's day start to a wall-clock time (24 and more on the next day). */
const hoursIntoDay = (entry: GridEntry, wall: number) => (wall - entry.day * DAY_MS) / HOUR_MS;

export interface HourRange {
  first: number;
  last: number;
}

/** 06:00–22:00 without entries; else from the earliest start hour to the latest end rounded up, at least one hour. */
export function hourRange(entries: readonly GridEntry[]): HourRange {
  if (entries.length === 0) return { first: 6, last: 22 };
  let first = 24;
  let last = 0;
  for (const entry of entries) {
    const startHour = entry.continuation ? 0 : Math.floor(hoursIntoDay(entry, entry.startWall));
    const endHours = hoursIntoDay(entry, entry.endWall);
    const endHour = endHours >= 23 + 59 / 60 ? 24 : Math.max(1, Math.ceil(endHours));
    first = Math.min(first, startHour);
    last = Math.max(last, endHour);
  }
  return { first, last: Math.max(last, first + 1) };
}

export interface Box {
  top: number;
  height: number;
  left: number;
  width: number;
}

/** Where a laid-out entry sits in a day column `columnWidth` pixels wide. */
export function boxOf(placed: LaidOutEntry, range: HourRange, columnWidth: number): Box {
  const { entry } = placed;
  const startHour = entry.continuation ? range.first : hoursIntoDay(entry, entry.startWall);
  const endHour = Math.min(hoursIntoDay(entry, entry.endWall), range.last);
  const share = (columnWidth - 4) / placed.columns;
  return {
    top: (startHour - range.first) * HOUR_HEIGHT,
    height: Math.max(MIN_BOX_HEIGHT, (endHour - startHour) * HOUR_HEIGHT),
    left: 2 + placed.column * share,
    width: share - 2,
  };
}
