// The agenda's three views, each reading its own mode's data, so a view kept
// hidden between mode switches comes back with the same props it left with.
import { useMemo } from 'react';
import { dateOf, isoDay, monthBounds, monthGrid, weekDays, weekStart } from '@/core/calendar/calendarDays';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { ScheduleDayList } from '@/features/training/schedule/list/ScheduleDayList';
import { MonthGrid } from './MonthGrid';
import { useKeyedMemo } from './keyedMemo';
import { useAgendaData } from './useAgendaData';
import { WeekGrid } from './WeekGrid';

interface PaneProps {
  anchor: number;
  today: number;
  now: number;
  zone: string;
  academyId: number | null;
  viewerId: number | undefined;
  windowWidth: number;
  onOpen?: (item: ScheduleItem) => void;
}

export function WeekPane({ anchor, today, now, zone, academyId, viewerId, windowWidth, onOpen, onPull, visit }: PaneProps & { onPull: (direction: -1 | 1) => void; visit: number }) {
  const { byDay, competitions } = useAgendaData('week', anchor, academyId, zone, viewerId, now);
  const first = weekStart(anchor);
  const days = useKeyedMemo(String(first), [], () => weekDays(first));
  return (
    <WeekGrid
      days={days}
      byDay={byDay}
      competitions={competitions}
      today={today}
      now={now}
      zone={zone}
      viewerId={viewerId}
      windowWidth={windowWidth}
      onOpen={onOpen}
      onPull={onPull}
      visit={visit}
    />
  );
}

export function MonthPane({ anchor, today, now, zone, academyId, viewerId, windowWidth, onOpen }: PaneProps) {
  const { byDay, competitions } = useAgendaData('month', anchor, academyId, zone, viewerId, now);
  const first = monthBounds(anchor).first;
  const rows = useMemo(() => monthGrid(first), [first]);
  return <MonthGrid rows={rows} month={dateOf(first)[1]} byDay={byDay} competitions={competitions} today={today} viewerId={viewerId} windowWidth={windowWidth} onOpen={onOpen} />;
}

export function DayPane({ anchor, now, zone, academyId, viewerId }: Omit<PaneProps, 'today' | 'windowWidth' | 'onOpen'>) {
  const { byDay, competitions, isLoading } = useAgendaData('day', anchor, academyId, zone, viewerId, now);
  if (academyId === null) return null;
  return (
    <ScheduleDayList
      date={isoDay(anchor)}
      entries={[...(competitions.get(anchor) ?? []).map((entry) => entry.competition), ...(byDay.get(anchor) ?? []).map((entry) => entry.item)]}
      zone={zone}
      academyId={academyId}
      isLoading={isLoading}
      now={now}
    />
  );
}
