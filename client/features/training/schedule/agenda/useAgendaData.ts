// One agenda mode's data around an anchor day: entries by day and competitions by day.
import { useMemo } from 'react';
import { useAcademyCompetitions, useUserCompetitions } from '@/features/training/classes/api/classQueries';
import { agendaWindow } from './agendaWindow';
import { competitionsByDay } from './competitionDays';
import { entriesByDay } from './gridEntries';
import { useKeyedMemo } from './keyedMemo';
import { useAgendaItems } from './useAgendaItems';
import type { AgendaMode } from './viewMode';

export function useAgendaData(mode: AgendaMode, anchor: number, academyId: number | null, zone: string, viewerId: number | undefined, now: number) {
  const window_ = agendaWindow(mode, anchor);
  const { items, isLoading } = useAgendaItems(academyId, zone, window_);
  // Memoised per window: a view kept between switches gets the very same map back and draws nothing anew.
  const byDay = useKeyedMemo(`${window_.firstDay}:${window_.lastDay}`, [items, zone, mode], () =>
    entriesByDay(items, zone, window_.firstDay, window_.lastDay, mode !== 'month'),
  );
  const academyCompetitions = useAcademyCompetitions(academyId);
  const ownCompetitions = useUserCompetitions(viewerId ?? null);
  const competitions = useMemo(
    () => competitionsByDay([academyCompetitions.data, ownCompetitions.data], window_.firstDay, window_.lastDay, zone, now),
    [academyCompetitions.data, ownCompetitions.data, window_.firstDay, window_.lastDay, zone, now],
  );
  return { byDay, competitions, isLoading };
}
