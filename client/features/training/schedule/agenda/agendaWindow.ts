// The days an agenda mode shows around an anchor day, and the window it loads.
import { monthBounds, monthGrid, weekDays } from '@/core/calendar/calendarDays';
import type { AgendaMode } from './viewMode';

export interface AgendaWindow {
  /** Days loaded and expanded (the month loads a week on either side). */
  firstDay: number;
  lastDay: number;
  perPage: number;
}

export function agendaWindow(mode: AgendaMode, anchor: number): AgendaWindow {
  if (mode === 'day') return { firstDay: anchor, lastDay: anchor, perPage: 100 };
  if (mode === 'week') {
    const days = weekDays(anchor);
    return { firstDay: days[0]!, lastDay: days[6]!, perPage: 100 };
  }
  const { first, last } = monthBounds(anchor);
  return { firstDay: first - 7, lastDay: last + 7, perPage: 200 };
}

/** The days drawn: one, a week, or the full weeks of the month. */
export function shownDays(mode: AgendaMode, anchor: number): number[] {
  if (mode === 'day') return [anchor];
  if (mode === 'week') return weekDays(anchor);
  return monthGrid(anchor).flat();
}
