// Widths and title sizes of the week grid.
import type { LaidOutEntry } from './layoutEvents';

export const HOUR_COLUMN_WIDTH = 50;
/** Above this window width the day columns share the available width instead of scrolling. */
export const WIDE_WINDOW_MIN = 1000;
const NARROW_COLUMN = 100;
const NARROW_COLUMN_WITH_COMPETITIONS = 120;
const PER_OVERLAP_COLUMN = 30;

/** The most side-by-side columns any one day needs (1 when nothing overlaps, 0 without entries). */
export function busiestColumns(days: readonly (readonly LaidOutEntry[])[]): number {
  let most = 0;
  for (const day of days) for (const placed of day) most = Math.max(most, placed.columns);
  return most;
}

/** Extra columns a day opens beside its first because items overlap. */
const overlapColumns = (busiest: number) => (busiest > 1 ? busiest : 0);

/**
 * A day column's width: on a wide window the columns share what the sidebar
 * and hour column leave (rounded down); otherwise a fixed width grown by
 * 30 pixels per overlap column of the busiest day, and the grid scrolls.
 */
export function dayColumnWidth(options: { windowWidth: number; availableWidth: number; dayCount: number; busiest: number; hasCompetitions: boolean }): number {
  const { windowWidth, availableWidth, dayCount, busiest, hasCompetitions } = options;
  if (windowWidth >= WIDE_WINDOW_MIN) return Math.floor((availableWidth - HOUR_COLUMN_WIDTH) / dayCount);
  return (hasCompetitions ? NARROW_COLUMN_WITH_COMPETITIONS : NARROW_COLUMN) + PER_OVERLAP_COLUMN * overlapColumns(busiest);
}

/** Title size in pixels: 12 without overlaps, 11 up to three columns, 10 beyond. */
export function titleSize(busiest: number): number {
  if (busiest <= 1) return 12;
  return busiest <= 3 ? 11 : 10;
}
