import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { hasScreen } from '@/core/routing/screenRegistry';
import type { Competition } from '@/features/training/classes/api/types';
import { effectiveEnd, isCompetitionItem } from '@/features/training/classes/recurrence/scheduleItems';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { dayNumber, formatDay, instantOfText } from '@/features/training/classes/recurrence/wallClock';
import { ClassItem } from './ClassItem';
import { localDay } from './groupByDate';
import './classList.css';

export type DayListEntry = ScheduleItem | Competition;

export interface ScheduleDayListProps {
  /** The local day shown, "yyyy-MM-dd". */
  date: string;
  /** That day's classes, occurrences and competitions, already filtered and in the order to show. */
  entries: readonly DayListEntry[];
  zone: string;
  academyId: number;
  isLoading: boolean;
  subscribedRuleIds?: ReadonlySet<number>;
  now?: number;
}

const PLACEHOLDER_ROWS = 7;
const frenchDate = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });

/** The day's header, in French whatever the interface language: "Mardi 10 mars 2026". */
export function frenchDayTitle(date: string): string {
  const [year = 1970, month = 1, day = 1] = date.split('-').map(Number);
  const text = frenchDate.format(Date.UTC(year, month - 1, day, 12));
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** A competition is over once the end of its last local day has gone by. */
function competitionOver(competition: Competition, zone: string, now: number): boolean {
  const last = (competition.endDate ?? competition.date).slice(0, 10);
  const [year = 1970, month = 1, day = 1] = last.split('-').map(Number);
  const nextDayStart = instantOfText(`${formatDay(dayNumber(year, month, day) + 1)}T00:00:00`, zone);
  return nextDayStart !== undefined && nextDayStart <= now;
}

function CompetitionRow({ competition }: { competition: Competition }) {
  const navigate = useNavigate();
  const content = (
    <>
      <strong>{competition.name}</strong>
      {competition.city && <span>{competition.city}</span>}
    </>
  );
  // The competition's page comes with the competitions screens.
  if (!hasScreen('/competition/:id')) return <div className="schedule-competition">{content}</div>;
  return (
    <button type="button" className="schedule-competition" onClick={() => void navigate(`/competition/${competition.id}`)}>
      {content}
    </button>
  );
}

/** One day of the schedule: its header, then a row per class, occurrence or competition. */
export function ScheduleDayList({ date, entries, zone, academyId, isLoading, subscribedRuleIds, now = Date.now() }: ScheduleDayListProps) {
  const { t } = useTranslation();
  const listRef = useRef<HTMLDivElement>(null);
  const isToday = localDay(now, zone) === dayNumber(...(date.split('-').map(Number) as [number, number, number]));

  // Today opens at the first entry that has not ended yet.
  const firstOpen = isToday
    ? entries.findIndex((entry) =>
        isCompetitionItem(entry) ? !competitionOver(entry as Competition, zone, now) : effectiveEnd(entry as ScheduleItem, zone, new Date(now)).getTime() >= now,
      )
    : -1;
  useEffect(() => {
    if (isLoading || firstOpen <= 0) return;
    const row = listRef.current?.querySelectorAll('[data-day-entry]')[firstOpen];
    row?.scrollIntoView?.({ block: 'start' });
    // Only when the day is first shown with its entries.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isLoading, date]);

  return (
    <div className="schedule-day-list" ref={listRef} data-testid="schedule-day-list" data-date={date}>
      <h2 className="schedule-day-list__header">{frenchDayTitle(date)}</h2>
      {isLoading ? (
        Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => <div key={index} className="class-item class-item--placeholder" aria-hidden="true" />)
      ) : entries.length === 0 ? (
        <p className="schedule-day-list__empty">{t('common:empty.noEventsToday')}</p>
      ) : (
        entries.map((entry) => (
          <div key={entryKey(entry)} data-day-entry="">
            {isCompetitionItem(entry) ? (
              <CompetitionRow competition={entry as Competition} />
            ) : (
              <ClassItem item={entry as ScheduleItem} zone={zone} academyId={academyId} subscribedRuleIds={subscribedRuleIds} now={now} />
            )}
          </div>
        ))
      )}
    </div>
  );
}

function entryKey(entry: DayListEntry): string {
  if (isCompetitionItem(entry)) return `competition-${(entry as Competition).id}`;
  return 'occurrenceKey' in entry && (entry as { isJoined?: unknown }).isJoined === false ? String(entry.occurrenceKey) : `class-${(entry as { id: number }).id}`;
}
