import { useCallback, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { zonedDay } from '@/core/calendar/zonedDays';
import { useWindowWidth } from '@/core/layout/layoutMode';
import { hasScreen } from '@/core/routing/screenRegistry';
import { useDesignStore } from '@/core/stores/designStore';
import { useActiveAcademyId, useIsAcademyManager, useUserId } from '@/core/stores/profileSelectors';
import { IconButton, Button } from '@/core/ui/Button';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { openerKey, rememberOpener } from '@/features/training/classes/page/pageOpener';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { RadioTabs } from '@/features/training/schedule/RadioTabs';
import { DayPane, MonthPane, WeekPane } from './agendaPanes';
import { shownDays } from './agendaWindow';
import { monthTitle, weekTitle } from './agendaTexts';
import { COURSE_PAGE, coursePagePath } from './coursePagePath';
import { DayStrip } from './DayStrip';
import { KeptPane } from './KeptPane';
import { useAgendaAnchor } from './agendaAnchor';
import { useNow } from './useNow';
import { AGENDA_MODES, effectiveMode, movePeriod, type AgendaMode } from './viewMode';
import './agenda.css';

const MINUTE_MS = 60_000;
/** A horizontal drag longer than this moves the day. */
const SWIPE_MIN_PX = 60;

/** Keys typed into these move inside them, not the agenda's period. */
const ownsArrows = (target: EventTarget) => target instanceof HTMLElement && target.closest('[role="radiogroup"], input, textarea, select') !== null;

/** The agenda: day, week or month of the academy's classes, in the academy's zone. */
export function AgendaView() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const zone = useAcademyZone();
  const academyId = useActiveAcademyId();
  const viewerId = useUserId();
  const isStaff = useIsAcademyManager();
  const storedMode = useDesignStore((state) => state.homeViewMode);
  const hasPicked = useDesignStore((state) => state.hasSetHomeViewMode);
  const setHomeViewMode = useDesignStore((state) => state.setHomeViewMode);
  const mode = effectiveMode(storedMode, hasPicked, isStaff);
  const windowWidth = useWindowWidth();
  const now = useNow(MINUTE_MS);
  const today = zonedDay(now, zone);
  const picked = useAgendaAnchor((state) => state.picked);
  const setPicked = useAgendaAnchor((state) => state.setPicked);
  const root = useRef<HTMLDivElement>(null);
  const anchor = picked ?? today;
  const days = shownDays(mode, anchor);
  const swipeFrom = useRef<number | null>(null);

  const visits = useModeVisits(mode);

  const canOpen = academyId !== null && hasScreen(COURSE_PAGE);
  // Stable callbacks: the grids and their boxes are memoised on their props.
  const open = useCallback(
    (item: ScheduleItem) => {
      if (academyId === null) return;
      rememberOpener(openerKey(item));
      void navigate(coursePagePath(item, academyId));
    },
    [academyId, navigate],
  );
  const showsToday = days.includes(today) && (mode !== 'day' || anchor === today);
  const move = useCallback((step: -1 | 1) => setPicked((previous) => movePeriod(mode, previous ?? today, step)), [mode, today, setPicked]);
  // A period change removes the focused box (or the "today" button): keep the keyboard on an arrow button.
  const keepFocus = (testId: string) => {
    const active = document.activeElement;
    if (active && root.current?.contains(active) && (active.closest('.agenda__content') || (active as HTMLElement).dataset.testid === 'agenda-today')) {
      root.current.querySelector<HTMLElement>(`[data-testid="${testId}"]`)?.focus();
    }
  };
  const goToday = () => {
    keepFocus('agenda-next');
    setPicked(null);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey || ownsArrows(event.target)) return;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      event.preventDefault();
      keepFocus(event.key === 'ArrowLeft' ? 'agenda-previous' : 'agenda-next');
      move(event.key === 'ArrowLeft' ? -1 : 1);
    } else if (event.key === 'Home') {
      event.preventDefault();
      goToday();
    }
  };
  const onPointerDown = (event: PointerEvent) => {
    swipeFrom.current = event.pointerType === 'touch' ? event.clientX : null;
  };
  const onPointerUp = (event: PointerEvent) => {
    if (swipeFrom.current === null) return;
    const distance = event.clientX - swipeFrom.current;
    swipeFrom.current = null;
    if (Math.abs(distance) >= SWIPE_MIN_PX) move(distance < 0 ? 1 : -1);
  };

  const paneProps = { anchor, today, now, zone, academyId, viewerId, windowWidth };
  const title = mode === 'week' ? weekTitle(days[0]!, days[6]!, i18n.language) : monthTitle(anchor, i18n.language);
  const todayLabel = mode === 'week' ? t('common:time.goToThisWeek') : mode === 'month' ? t('common:time.goToThisMonth') : t('common:time.today');

  return (
    <div className="agenda" ref={root} onKeyDown={onKeyDown} data-testid="agenda" data-mode={mode}>
      <div className="agenda__toolbar">
        <RadioTabs<AgendaMode>
          label={t('classes:agenda.viewModeLabel')}
          options={AGENDA_MODES.map((value) => ({ value, label: t(`common:time.viewMode.${value}`) }))}
          value={mode}
          onChange={(value) => setHomeViewMode(value)}
          testId="agenda-mode"
        />
      </div>
      {mode === 'day' && <DayStrip today={today} selected={anchor} onSelect={(day) => setPicked(day)} />}
      <div className="agenda__period">
        <IconButton icon="chevron-back" label={t('classes:agenda.previous')} onClick={() => move(-1)} data-testid="agenda-previous" />
        {mode !== 'day' && (
          <h2 className="agenda__title" data-testid="agenda-title" aria-live="polite">
            {title}
          </h2>
        )}
        <IconButton icon="chevron-forward" label={t('classes:agenda.next')} onClick={() => move(1)} data-testid="agenda-next" />
        {!showsToday && (
          <Button variant="outline" size="small" onClick={goToday} data-testid="agenda-today">
            {todayLabel}
          </Button>
        )}
      </div>
      <p className="agenda__hint">{t('classes:agenda.keyboardHint')}</p>
      <div className="agenda__content" onPointerDown={mode === 'day' ? onPointerDown : undefined} onPointerUp={mode === 'day' ? onPointerUp : undefined}>
        {visits.visited.includes('week') && (
          <KeptPane active={mode === 'week'}>
            <WeekPane {...paneProps} onOpen={canOpen ? open : undefined} onPull={move} visit={visits.week} />
          </KeptPane>
        )}
        {visits.visited.includes('month') && (
          <KeptPane active={mode === 'month'}>
            <MonthPane {...paneProps} onOpen={canOpen ? open : undefined} />
          </KeptPane>
        )}
        {mode === 'day' && <DayPane anchor={anchor} now={now} zone={zone} academyId={academyId} viewerId={viewerId} />}
      </div>
    </div>
  );
}

/**
 * The modes shown so far (their views stay in the page) and how many times
 * the week was switched to: each return scrolls it to today again.
 */
function useModeVisits(mode: AgendaMode): { mode: AgendaMode; visited: readonly AgendaMode[]; week: number } {
  const [visits, setVisits] = useState(() => ({ mode, visited: [mode] as readonly AgendaMode[], week: 0 }));
  if (visits.mode === mode) return visits;
  const next = {
    mode,
    visited: visits.visited.includes(mode) ? visits.visited : [...visits.visited, mode],
    week: visits.week + (mode === 'week' ? 1 : 0),
  };
  setVisits(next);
  return next;
}
