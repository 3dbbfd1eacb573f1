// The agenda's items for a window: the academy's stored classes merged with
// its rules' occurrences, expanded over the same local days in its zone.
import { zonedDayBounds, zonedWindow } from '@/core/calendar/zonedDays';
import { useAcademyClasses, useRecurrenceRules } from '@/features/training/classes/api/classQueries';
import { buildSchedule } from '@/features/training/classes/recurrence/buildSchedule';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import type { AgendaWindow } from './agendaWindow';
import { useKeyedMemo } from './keyedMemo';

export function useAgendaItems(academyId: number | null, zone: string, window: AgendaWindow): { items: ScheduleItem[]; isLoading: boolean } {
  // The local days' bounds as UTC instants; every page of the window is read.
  const { start, end } = zonedWindow(window.firstDay, window.lastDay, zone);
  const classes = useAcademyClasses(academyId, { start, end, perPage: window.perPage });
  const rules = useRecurrenceRules(academyId);
  // Kept for the last few windows: stepping back to a week just shown builds nothing anew.
  const items = useKeyedMemo(`${window.firstDay}:${window.lastDay}`, [rules.data, classes.data, zone], () => {
    const from = new Date(zonedDayBounds(window.firstDay, zone).start);
    const to = new Date(zonedDayBounds(window.lastDay, zone).end);
    return buildSchedule(rules.data ?? [], classes.data ?? [], from, to, zone);
  });
  return { items, isLoading: classes.isPending || rules.isPending };
}
