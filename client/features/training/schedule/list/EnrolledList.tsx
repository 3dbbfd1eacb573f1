import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { defaultRangeExtractor, useVirtualizer, type Range } from '@tanstack/react-virtual';
import { useTranslation } from 'react-i18next';
import { classItemSize, useDesignStore } from '@/core/stores/designStore';
import { useUserId } from '@/core/stores/profileSelectors';
import { Button } from '@/core/ui/Button';
import { Spinner } from '@/core/ui/Spinner';
import { useAcademyClasses } from '@/features/training/classes/api/classQueries';
import type { Class } from '@/features/training/classes/api/types';
import { openerKey } from '@/features/training/classes/page/pageOpener';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { ClassItem } from './ClassItem';
import { isViewersClass, visibleGroups } from './enrolledItems';
import { dayHeader, groupByDate, localDay } from './groupByDate';
import { forgetListPlace, readListPlace, rememberListPlace } from './listPlace';
import './classList.css';

export interface EnrolledListProps {
  academyId: number;
  zone: string;
}

/** The academy's classes are read this many at a time, page after page. */
const ENROLLED_PAGE_SIZE = 1000;
const HEADER_SIZE = 40;
const PAST_ROW_SIZE = 56;

type Row = { kind: 'past' } | { kind: 'header'; day: number } | { kind: 'item'; item: ScheduleItem };

/**
 * The classes the viewer is booked in, teaches or assists, by day from today
 * on; "Past classes" reveals earlier days 30 at a time. Rows are virtualised;
 * day headers stick to the top.
 */
export function EnrolledList({ academyId, zone }: EnrolledListProps) {
  const { t } = useTranslation();
  const viewerId = useUserId();
  const design = useDesignStore((state) => state.classItemDesign);
  const classes = useAcademyClasses(academyId, { perPage: ENROLLED_PAGE_SIZE });
  // Back from a class page opened here: the same past days revealed, and the
  // list placed on the row that opened it (not today) until the user moves on.
  const [returnTo] = useState(readListPlace);
  useEffect(() => forgetListPlace(), []);
  const [returning, setReturning] = useState(returnTo !== null);
  const [pastPresses, setPastPresses] = useState(returnTo?.pastPresses ?? 0);
  const now = Date.now();
  const today = localDay(now, zone);

  const groups = useMemo(() => {
    const mine = (classes.data ?? []).filter((record) => viewerId !== undefined && isViewersClass(record as Class, viewerId));
    return groupByDate(
      mine.map((record) => ({ ...record, isJoined: true as const })),
      zone,
    );
  }, [classes.data, viewerId, zone]);
  const { shown, morePast } = visibleGroups(groups, today, pastPresses);

  const rows = useMemo(() => {
    const list: Row[] = morePast ? [{ kind: 'past' }] : [];
    for (const group of shown) {
      list.push({ kind: 'header', day: group.day });
      for (const item of group.items) list.push({ kind: 'item', item });
    }
    return list;
  }, [shown, morePast]);
  const headerIndexes = useMemo(() => rows.flatMap((row, index) => (row.kind === 'header' ? [index] : [])), [rows]);
  // Today's group, or failing that the first later one.
  const anchorIndex = useMemo(() => {
    const found = rows.findIndex((row) => row.kind === 'header' && row.day >= today);
    return found === -1 ? Math.max(0, headerIndexes.at(-1) ?? 0) : found;
  }, [rows, today, headerIndexes]);

  const scrollRef = useRef<HTMLDivElement>(null);
  const stickyRef = useRef(0);
  const rangeExtractor = useCallback(
    (range: Range) => {
      stickyRef.current = [...headerIndexes].reverse().find((index) => range.startIndex >= index) ?? -1;
      const indexes = new Set(defaultRangeExtractor(range));
      if (stickyRef.current >= 0) indexes.add(stickyRef.current);
      return [...indexes].sort((a, b) => a - b);
    },
    [headerIndexes],
  );
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => {
      const row = rows[index];
      return row?.kind === 'item' ? classItemSize(design) : row?.kind === 'past' ? PAST_ROW_SIZE : HEADER_SIZE;
    },
    rangeExtractor,
    overscan: 4,
  });

  const returnIndex = returning && returnTo ? rows.findIndex((row) => row.kind === 'item' && openerKey(row.item) === returnTo.key) : -1;

  // Open at today's group (or the row a class page was opened from); keep it in place when past days are revealed above.
  const anchorDay = rows[anchorIndex]?.kind === 'header' ? (rows[anchorIndex] as { day: number }).day : undefined;
  useEffect(() => {
    if (rows.length === 0) return;
    if (returnIndex !== -1) virtualizer.scrollToIndex(returnIndex, { align: 'center' });
    else virtualizer.scrollToIndex(anchorIndex, { align: 'start' });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [anchorDay, pastPresses, rows.length > 0, returnIndex !== -1]);

  if (classes.isPending) {
    return (
      <div className="enrolled-list__empty">
        <Spinner />
      </div>
    );
  }
  if (groups.length === 0) return <p className="enrolled-list__empty" data-testid="enrolled-list-empty">{t('classes:enrolledList.emptyStudent')}</p>;

  const range = virtualizer.range;
  const anchorInView = range !== null && anchorIndex >= range.startIndex && anchorIndex <= range.endIndex;

  return (
    <div className="enrolled-list__wrap">
      <div className="enrolled-list" ref={scrollRef} role="list" aria-label={t('classes:enrolledList.listLabel')} data-testid="enrolled-list">
        <div className="enrolled-list__rows" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((virtual) => {
            const row = rows[virtual.index]!;
            const sticky = row.kind === 'header' && virtual.index === stickyRef.current;
            const style = sticky
              ? { position: 'sticky' as const, top: 0, zIndex: 1 }
              : { position: 'absolute' as const, top: 0, transform: `translateY(${virtual.start}px)` };
            return (
              <div key={virtual.key} ref={virtualizer.measureElement} data-index={virtual.index} className="enrolled-list__row" style={style} role="listitem">
                {row.kind === 'past' ? (
                  <button
                    type="button"
                    className="enrolled-list__past"
                    data-testid="enrolled-list-past"
                    onClick={() => {
                      setReturning(false);
                      setPastPresses((presses) => presses + 1);
                    }}
                  >
                    {t('classes:enrolledList.loadPast')}
                  </button>
                ) : row.kind === 'header' ? (
                  <h3 className={`enrolled-list__header${row.day < today ? ' enrolled-list__header--past' : ''}`} data-past={row.day < today || undefined}>
                    {dayHeader(row.day, today)}
                    {row.day < today && <span className="class-item__muted"> · {t('classes:enrolledList.pastDay')}</span>}
                  </h3>
                ) : (
                  <ClassItem
                    item={row.item}
                    zone={zone}
                    academyId={academyId}
                    design={design}
                    now={now}
                    onOpen={() => rememberListPlace({ key: openerKey(row.item), pastPresses })}
                  />
                )}
              </div>
            );
          })}
        </div>
      </div>
      {!anchorInView && (
        <Button
          size="small"
          variant="secondary"
          className="enrolled-list__today"
          icon="today-outline"
          data-testid="enrolled-list-today"
          onClick={() => {
            setReturning(false);
            virtualizer.scrollToIndex(anchorIndex, { align: 'start' });
          }}
        >
          {t('common:time.today')}
        </Button>
      )}
    </div>
  );
}
