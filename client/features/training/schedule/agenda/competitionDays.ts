// Competitions of the shown period by local day: the academy's and the viewer's, each once.
import { coveredDays, isEventOver } from '@/core/calendar/eventDays';
import type { Competition } from '@/features/training/classes/api/types';

export interface DayCompetition {
  competition: Competition;
  over: boolean;
}

export function competitionsByDay(
  lists: readonly (readonly Competition[] | undefined)[],
  firstDay: number,
  lastDay: number,
  zone: string,
  now: number,
): Map<number, DayCompetition[]> {
  const seen = new Set<number>();
  const byDay = new Map<number, DayCompetition[]>();
  for (const competition of lists.flatMap((list) => list ?? [])) {
    if (seen.has(competition.id)) continue;
    seen.add(competition.id);
    const days = coveredDays(competition.date, competition.endDate);
    if (!days) continue;
    const over = isEventOver(days.last, zone, now);
    for (let day = Math.max(days.first, firstDay); day <= Math.min(days.last, lastDay); day += 1) {
      const list = byDay.get(day) ?? [];
      list.push({ competition, over });
      byDay.set(day, list);
    }
  }
  return byDay;
}
