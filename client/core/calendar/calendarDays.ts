// Calendar days as whole numbers (days since 1970-01-01), so grids of weeks and
// months are plain arithmetic whatever the device's zone. Weeks run Monday to
// Sunday.

export const DAY_MS = 86_400_000;

/** Day number of a calendar date (month 1–12). */
export function dayOf(year: number, month: number, day: number): number {
  return Math.floor(Date.UTC(year, month - 1, day) / DAY_MS);
}

/** [year, month 1–12, day] of a day number. */
export function dateOf(day: number): [number, number, number] {
  const date = new Date(day * DAY_MS);
  return [date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate()];
}

/** Monday 0 … Sunday 6. */
export function weekdayOf(day: number): number {
  return (((day + 3) % 7) + 7) % 7;
}

/** The Monday of the week holding `day`. */
export function weekStart(day: number): number {
  return day - weekdayOf(day);
}

/** The seven days of the week holding `day`, Monday first. */
export function weekDays(day: number): number[] {
  const monday = weekStart(day);
  return Array.from({ length: 7 }, (_, index) => monday + index);
}

/** First and last day of the month holding `day`. */
export function monthBounds(day: number): { first: number; last: number } {
  const [year, month] = dateOf(day);
  return { first: dayOf(year, month, 1), last: dayOf(year, month + 1, 1) - 1 };
}

/** The full Monday-to-Sunday weeks that contain the month holding `day`, as rows of seven days. */
export function monthGrid(day: number): number[][] {
  const { first, last } = monthBounds(day);
  const rows: number[][] = [];
  for (let monday = weekStart(first); monday <= last; monday += 7) rows.push(weekDays(monday));
  return rows;
}

/** The same day `count` months later, clamped to the month's last day (31 January + 1 gives 28/29 February). */
export function addMonths(day: number, count: number): number {
  const [year, month, date] = dateOf(day);
  const target = dayOf(year, month + count, 1);
  return Math.min(target + date - 1, monthBounds(target).last);
}

/** "yyyy-MM-dd" of a day number. */
export function isoDay(day: number): string {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}
