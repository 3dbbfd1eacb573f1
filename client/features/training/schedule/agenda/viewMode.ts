// Which agenda mode shows, and how the shown period moves.
import { addMonths } from '@/core/calendar/calendarDays';

export type AgendaMode = 'day' | 'week' | 'month';

export const AGENDA_MODES: readonly AgendaMode[] = ['day', 'week', 'month'];

const isAgendaMode = (value: string): value is AgendaMode => (AGENDA_MODES as readonly string[]).includes(value);

/** The stored mode once the user picked one; before that week for owners and professors, else the stored default. */
export function effectiveMode(stored: string, hasPicked: boolean | undefined, isStaff: boolean): AgendaMode {
  if (!hasPicked && isStaff) return 'week';
  return isAgendaMode(stored) ? stored : 'day';
}

/** The anchor day one period before (-1) or after (+1). */
export function movePeriod(mode: AgendaMode, anchor: number, step: -1 | 1): number {
  if (mode === 'day') return anchor + step;
  if (mode === 'week') return anchor + 7 * step;
  return addMonths(anchor, step);
}
