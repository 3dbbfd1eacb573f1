// The preview calendar's month grid, laid out in the academy's zone.
import type { Occurrence } from '@/features/training/classes/recurrence/types';
import { DAY_MS, dayNumber, formatDay, formatWall, instantOfText, wallAt, weekdayIndex } from '@/features/training/classes/recurrence/wallClock';

export interface PreviewDay {
  /** "yyyy-MM-dd". */
  date: string;
  day: number;
  /** The day's first class: its start, "HH:mm". */
  first?: { time: string };
}

/** The month's weeks, seven cells each; days of other months are null. `weekStart` 0 is Sunday, 1 Monday. */
export function previewMonth(occurrences: readonly Occurrence[], year: number, month: number, weekStart: 0 | 1, zone: string): (PreviewDay | null)[][] {
  const firstByDate = new Map<string, number>();
  for (const occurrence of occurrences) {
    const instant = instantOfText(occurrence.start_date, zone);
    if (instant === undefined) continue;
    const wall = wallAt(instant, zone);
    const date = formatDay(Math.floor(wall / DAY_MS));
    const known = firstByDate.get(date);
    if (known === undefined || wall < known) firstByDate.set(date, wall);
  }
  const firstDay = dayNumber(year, month, 1);
  const length = dayNumber(month === 12 ? year + 1 : year, month === 12 ? 1 : month + 1, 1) - firstDay;
  // weekdayIndex counts from Monday; the grid may start on Sunday.
  const leading = (weekdayIndex(firstDay) + 1 - weekStart + 7) % 7;
  const cells: (PreviewDay | null)[] = Array.from({ length: leading }, () => null);
  for (let offset = 0; offset < length; offset += 1) {
    const date = formatDay(firstDay + offset);
    const first = firstByDate.get(date);
    cells.push({ date, day: offset + 1, first: first === undefined ? undefined : { time: formatWall(first).slice(11, 16) } });
  }
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (PreviewDay | null)[][] = [];
  for (let at = 0; at < cells.length; at += 7) weeks.push(cells.slice(at, at + 7));
  return weeks;
}

/** The month shown before and after `months` steps: [year, month 1–12]. */
export function shiftMonth(year: number, month: number, months: number): [number, number] {
  const index = year * 12 + (month - 1) + months;
  return [Math.floor(index / 12), (index % 12) + 1];
}

/** The month header: the month's name and year in the language, first letter upper-cased ("Mars 2026"). */
export function monthTitle(year: number, month: number, language: string): string {
  const text = new Intl.DateTimeFormat(language, { month: 'long', year: 'numeric', timeZone: 'UTC' }).format(new Date(Date.UTC(year, month - 1, 1)));
  return text.charAt(0).toLocaleUpperCase(language) + text.slice(1);
}
