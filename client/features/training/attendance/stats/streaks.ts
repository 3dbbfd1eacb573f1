// Runs of consecutive ISO weeks with at least one attended class.

export interface WeekCount {
  year: number;
  weekNumber: number;
  classesAttended: number;
}

export interface Streaks {
  current: number;
  best: number;
}

/** ISO weeks in an ISO week-year: 28 December always falls in its last week. */
export function isoWeeksInYear(year: number): number {
  const dec28 = new Date(Date.UTC(year, 11, 28));
  const day = (dec28.getUTCDay() + 6) % 7; // Monday 0
  const thursday = new Date(dec28);
  thursday.setUTCDate(dec28.getUTCDate() - day + 3);
  const jan1 = Date.UTC(thursday.getUTCFullYear(), 0, 1);
  return Math.floor((thursday.getTime() - jan1) / 86_400_000 / 7) + 1;
}

/** The ISO week-year a UTC day belongs to: the year of its week's Thursday. */
export function isoWeekYear(day: Date): number {
  const thursday = new Date(Date.UTC(day.getUTCFullYear(), day.getUTCMonth(), day.getUTCDate()));
  thursday.setUTCDate(thursday.getUTCDate() - ((thursday.getUTCDay() + 6) % 7) + 3);
  return thursday.getUTCFullYear();
}

/** Whether `older` is the week just before `newer`, across a year's end too. */
function followsDirectly(newer: WeekCount, older: WeekCount): boolean {
  if (newer.year === older.year) return older.weekNumber === newer.weekNumber - 1;
  return newer.year === older.year + 1 && newer.weekNumber === 1 && older.weekNumber === isoWeeksInYear(older.year);
}

/**
 * The run ending at the newest week (0 when that week has no class) and the
 * longest run; a missing week breaks a run like an empty one.
 */
export function computeStreaks(weeks: readonly WeekCount[]): Streaks {
  const newestFirst = [...weeks].sort((a, b) => b.year - a.year || b.weekNumber - a.weekNumber);
  let current = 0;
  let best = 0;
  let run = 0;
  let currentOpen = true;
  let previous: WeekCount | undefined;
  for (const week of newestFirst) {
    const attended = week.classesAttended > 0;
    const joined = previous !== undefined && followsDirectly(previous, week);
    if (previous !== undefined && (!joined || !attended)) currentOpen = false;
    if (!attended) {
      currentOpen = false;
      run = 0;
    } else {
      run = joined && run > 0 ? run + 1 : 1;
      if (currentOpen) current = run;
      best = Math.max(best, run);
    }
    previous = week;
  }
  return { current, best };
}
