import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { DAY_MS, dateOf } from '@/core/calendar/calendarDays';
import { wallTime, weekdayName } from './agendaTexts';
import { CompetitionChip } from './CompetitionChip';
import type { DayCompetition } from './competitionDays';
import { dotKind } from './boxKind';
import type { GridEntry } from './gridEntries';
import { WIDE_WINDOW_MIN } from './gridGeometry';
import { openerKey } from '@/features/training/classes/page/pageOpener';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

const NARROW_COLUMN = 120;

interface MonthGridProps {
  rows: readonly (readonly number[])[];
  month: number;
  byDay: ReadonlyMap<number, GridEntry[]>;
  competitions: ReadonlyMap<number, DayCompetition[]>;
  today: number;
  viewerId: number | undefined;
  windowWidth: number;
  onOpen?: (item: ScheduleItem) => void;
}

/** The full weeks of a month, each day listing its classes as a coloured dot, a time and a title. */
export const MonthGrid = memo(function MonthGrid({ rows, month, byDay, competitions, today, viewerId, windowWidth, onOpen }: MonthGridProps) {
  const { t, i18n } = useTranslation();
  const wide = windowWidth >= WIDE_WINDOW_MIN;
  const columns = wide ? 'repeat(7, minmax(0, 1fr))' : `repeat(7, ${NARROW_COLUMN}px)`;
  return (
    <div className={`month-grid${wide ? '' : ' month-grid--scrolling'}`} data-testid="month-grid">
      <div className="month-grid__inner" style={{ gridTemplateColumns: columns }}>
        {rows[0]!.map((day) => (
          <div key={`head-${day}`} className="month-grid__weekday">
            {`${weekdayName(day, i18n.language, 'short').replace(/\.$/, '')}.`}
          </div>
        ))}
        {rows.flat().map((day) => {
          const other = dateOf(day)[1] !== month;
          const entries = byDay.get(day) ?? [];
          return (
            <div
              key={day}
              className={`month-grid__cell${day === today ? ' month-grid__cell--today' : ''}${other ? ' month-grid__cell--other' : ''}`}
              data-testid={`month-cell-${new Date(day * DAY_MS).toISOString().slice(0, 10)}`}
            >
              <span className="month-grid__date">{dateOf(day)[2]}</span>
              {(competitions.get(day) ?? []).map((competition) => (
                <CompetitionChip key={`competition-${competition.competition.id}`} entry={competition} variant="line" />
              ))}
              {entries.map((entry) => {
                const title = entry.item.title || t('classes:fallback.untitledCourse');
                const line = (
                  <>
                    <span className={`month-grid__dot month-grid__dot--${dotKind(entry.item, viewerId)}`} aria-hidden="true" />
                    <span className="month-grid__text">{`${wallTime(entry.startWall, i18n.language)} ${title}`}</span>
                  </>
                );
                return onOpen ? (
                  <button key={entry.key} type="button" className="month-grid__line" onClick={() => onOpen(entry.item)} data-testid={`month-line-${entry.key}`} data-opener={openerKey(entry.item)}>
                    {line}
                  </button>
                ) : (
                  <div key={entry.key} className="month-grid__line" data-testid={`month-line-${entry.key}`}>
                    {line}
                  </div>
                );
              })}
            </div>
          );
        })}
      </div>
    </div>
  );
});
