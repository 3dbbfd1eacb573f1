import { memo, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type TouchEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { DAY_MS } from '@/core/calendar/calendarDays';
import { zoneOffset } from '@/core/calendar/zonedDays';
import { AgendaBox } from './AgendaBox';
import { CompetitionChip } from './CompetitionChip';
import type { DayCompetition } from './competitionDays';
import { wallTime, weekdayName } from './agendaTexts';
import { BOX_LABEL_KEYS, boxKind } from './boxKind';
import { useBoxSlots } from './boxSlots';
import type { PlacedBox, ScrollTarget } from './drawnBoxes';
import type { GridEntry } from './gridEntries';
import { busiestColumns, dayColumnWidth, HOUR_COLUMN_WIDTH, titleSize } from './gridGeometry';
import { boxOf, HOUR_HEIGHT, hourRange, layoutEvents } from './layoutEvents';
import { useDrawnBoxes } from './useDrawnBoxes';
import { useElementWidth } from './useElementWidth';
import { useKeyedMemo } from './keyedMemo';
import { pullState, type PullState } from './weekPull';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

interface WeekGridProps {
  days: readonly number[];
  byDay: ReadonlyMap<number, GridEntry[]>;
  today: number;
  now: number;
  zone: string;
  viewerId: number | undefined;
  windowWidth: number;
  competitions: ReadonlyMap<number, DayCompetition[]>;
  onOpen?: (item: ScheduleItem) => void;
  /** Moves a week when the narrow grid is pulled past an end. */
  onPull?: (direction: -1 | 1) => void;
  /** Changes each time the grid is shown again: it then scrolls to today anew. */
  visit?: number;
}

/** The hour grid of a week (or of one day): a column per day, boxes laid out side by side where they overlap. */
export const WeekGrid = memo(function WeekGrid({ days, byDay, today, now, zone, viewerId, windowWidth, competitions, onOpen, onPull, visit = 0 }: WeekGridProps) {
  const { t, i18n } = useTranslation();
  const fallbackTitle = t('classes:fallback.untitledCourse');
  const labels = useMemo(() => new Map(Object.entries(BOX_LABEL_KEYS).map(([kind, key]) => [kind, t(key)])), [t]);
  // The grid's own inner width (without border and scroll bar) is what the columns share.
  const [scroller, innerWidth] = useElementWidth(windowWidth);
  // Kept for the last few weeks, as the entries are: a week shown again lays out nothing anew.
  const week = String(days[0]);
  const laidOut = useKeyedMemo(week, [days, byDay], () => days.map((day) => layoutEvents(byDay.get(day) ?? [])));
  const range = useKeyedMemo(week, [days, byDay], () => hourRange(days.flatMap((day) => byDay.get(day) ?? [])));
  const busiest = busiestColumns(laidOut);
  const hasCompetitions = days.some((day) => (competitions.get(day)?.length ?? 0) > 0);
  const columnWidth = dayColumnWidth({ windowWidth, availableWidth: innerWidth, dayCount: days.length, busiest, hasCompetitions });
  const size = titleSize(busiest);
  // Each box's place, kept while the week and the widths stay, so the memoised boxes see the same props.
  const placedBoxes = useKeyedMemo(week, [laidOut, range, columnWidth], () =>
    laidOut.map((column, index) =>
      column.map((placed): PlacedBox & { entry: GridEntry } => ({
        key: placed.entry.key,
        entry: placed.entry,
        x: HOUR_COLUMN_WIDTH + index * columnWidth,
        box: boxOf(placed, range, columnWidth),
      })),
    ),
  );
  const allBoxes = useKeyedMemo(week, [placedBoxes], () => placedBoxes.flat());
  // React keys by slot: a week step reuses the boxes' nodes instead of replacing them.
  const slots = useBoxSlots(placedBoxes);
  const body = useRef<HTMLDivElement>(null);
  const hours = Array.from({ length: range.last - range.first }, (_, index) => range.first + index);
  const height = (range.last - range.first) * HOUR_HEIGHT;
  const todayIndex = days.indexOf(today);
  const nowWall = now + zoneOffset(now, zone);
  const nowHours = (nowWall - today * DAY_MS) / 3_600_000;
  const nowVisible = todayIndex !== -1 && nowHours >= range.first && nowHours <= range.last;
  const nowTop = (nowHours - range.first) * HOUR_HEIGHT;

  // On showing the current week, today's column and the current hour are brought into view before
  // the first paint, and the boxes drawn first are those of that scrolled view: nothing is drawn for
  // the old position only to be followed by a second, larger draw once scrolled.
  const showsToday = todayIndex !== -1;
  // Which period the scroll has run for (again when the first hour changes: the data arrived); the
  // grid says so, so a scroll of the user's can't race it unseen.
  const scrollKey = `${visit}:${days[0]}:${range.first}`;
  const [scrolledFor, setScrolledFor] = useState<string | null>(null);
  const gridWidth = HOUR_COLUMN_WIDTH + columnWidth * days.length;
  const scrollTarget: ScrollTarget | null =
    showsToday && scrolledFor !== scrollKey
      ? { left: gridWidth > innerWidth ? todayIndex * columnWidth : null, top: nowVisible ? Math.max(0, nowTop - HOUR_HEIGHT) : null }
      : null;
  // Before the drawn boxes measure the view: layout effects run in this order.
  useLayoutEffect(() => {
    const node = scroller.current;
    if (!scrollTarget || !node) return;
    if (scrollTarget.left !== null && node.scrollWidth > node.clientWidth) node.scrollLeft = scrollTarget.left;
    if (scrollTarget.top !== null) node.scrollTop = scrollTarget.top;
    setScrolledFor(scrollKey);
    // When the shown period or its first hour changes, not on every minute tick.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [scrollKey, showsToday]);
  const { drawn, onScroll } = useDrawnBoxes(scroller, body, allBoxes, scrollTarget);

  const pullFrom = useRef<{ x: number; atStart: boolean; atEnd: boolean } | null>(null);
  const [pull, setPull] = useState<PullState>(null);
  // Touch events, not pointer events: these keep coming while the browser scrolls natively.
  const onTouchStart = (event: TouchEvent<HTMLDivElement>) => {
    const node = event.currentTarget;
    const touch = event.touches[0];
    if (!onPull || !touch || event.touches.length > 1 || node.scrollWidth <= node.clientWidth) return;
    pullFrom.current = { x: touch.clientX, atStart: node.scrollLeft <= 0, atEnd: node.scrollLeft + node.clientWidth >= node.scrollWidth - 1 };
  };
  const onTouchMove = (event: TouchEvent<HTMLDivElement>) => {
    const from = pullFrom.current;
    const touch = event.touches[0];
    if (from && touch) setPull(pullState(touch.clientX - from.x, from.atStart, from.atEnd));
  };
  const onPullEnd = () => {
    if (pull?.ready) onPull?.(pull.direction);
    pullFrom.current = null;
    setPull(null);
  };

  return (
    <div
      className="week-grid"
      ref={scroller}
      data-testid="week-grid"
      data-today-scroll={showsToday ? (scrolledFor === scrollKey ? 'done' : 'pending') : undefined}
      onTouchStart={onTouchStart}
      onTouchMove={onTouchMove}
      onTouchEnd={onPullEnd}
      onTouchCancel={onPullEnd}
      onScroll={onScroll}
    >
      {pull && (
        <div className={`week-grid__pull week-grid__pull--${pull.direction < 0 ? 'start' : 'end'}`} role="status" data-testid="week-pull">
          {pull.ready ? t('common:time.release') : pull.direction < 0 ? t('common:time.prevWeek') : t('common:time.nextWeek')}
        </div>
      )}
      <div className="week-grid__inner" style={{ width: gridWidth }}>
        <div className="week-grid__top">
          <div className="week-grid__head">
            <div className="week-grid__corner" style={{ width: HOUR_COLUMN_WIDTH }} />
            {days.map((day, index) => (
              <div key={index} className={`week-grid__day-head${day === today ? ' week-grid__day-head--today' : ''}`} style={{ width: columnWidth }}>
                <span>{weekdayName(day, i18n.language, 'short')}</span>
                <strong>{new Date(day * DAY_MS).getUTCDate()}</strong>
              </div>
            ))}
          </div>
          {hasCompetitions && (
            <div className="week-grid__band" data-testid="competition-band">
              <div className="week-grid__corner" style={{ width: HOUR_COLUMN_WIDTH }} />
              {days.map((day, index) => (
                <div key={index} className="week-grid__band-day" style={{ width: columnWidth }}>
                  {(competitions.get(day) ?? []).map((entry) => (
                    <CompetitionChip key={entry.competition.id} entry={entry} variant="band" />
                  ))}
                </div>
              ))}
            </div>
          )}
        </div>
        <div className="week-grid__body" ref={body} style={{ height, '--agenda-title-size': `${size}px` } as CSSProperties}>
          <div className="week-grid__hours" style={{ width: HOUR_COLUMN_WIDTH }}>
            {hours.map((hour) => (
              <div key={hour} className="week-grid__hour" style={{ height: HOUR_HEIGHT }}>
                {String(hour).padStart(2, '0')}:00
              </div>
            ))}
          </div>
          {days.map((day, index) => (
            // Columns and boxes keyed by place, not by day or class: see the slots above.
            <div key={index} className={`week-grid__column${day === today ? ' week-grid__column--today' : ''}`} style={{ width: columnWidth }} data-testid={`week-column-${index}`}>
              {placedBoxes[index]!.map((placed) => {
                if (!drawn.has(placed.key)) return null;
                const kind = boxKind(placed.entry.item, placed.entry.end, viewerId, now);
                return (
                  <AgendaBox
                    key={slots[index]!.get(placed.key)}
                    entry={placed.entry}
                    box={placed.box}
                    kind={kind}
                    label={labels.get(kind)}
                    fallbackTitle={fallbackTitle}
                    language={i18n.language}
                    onOpen={onOpen}
                  />
                );
              })}
            </div>
          ))}
          {nowVisible && (
            <div className="week-grid__now" style={{ top: nowTop }} data-testid="now-line">
              <span className="week-grid__now-label" style={{ width: HOUR_COLUMN_WIDTH }}>
                {wallTime(nowWall, i18n.language)}
              </span>
              <span
                className="week-grid__now-today"
                style={{ left: HOUR_COLUMN_WIDTH + todayIndex * columnWidth, width: columnWidth }}
              />
            </div>
          )}
        </div>
      </div>
    </div>
  );
});
