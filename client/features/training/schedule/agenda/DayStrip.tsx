import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { addMonths, dateOf } from '@/core/calendar/calendarDays';
import { monthName, weekdayName } from './agendaTexts';

const TAB_WIDTH = 70;

interface DayStripProps {
  today: number;
  selected: number;
  onSelect: (day: number) => void;
}

/**
 * Day tabs from a month before today to a month after. One Tab stop (the
 * selected day); the strip scrolls only when the selected tab leaves view.
 */
export function DayStrip({ today, selected, onSelect }: DayStripProps) {
  const { t, i18n } = useTranslation();
  const strip = useRef<HTMLDivElement>(null);
  const first = addMonths(today, -1);
  const last = addMonths(today, 1);
  const days = Array.from({ length: last - first + 1 }, (_, index) => first + index);

  useEffect(() => {
    const node = strip.current;
    if (!node) return;
    const left = (selected - first) * TAB_WIDTH;
    if (left < node.scrollLeft || left + TAB_WIDTH > node.scrollLeft + node.clientWidth) {
      node.scrollLeft = Math.max(0, left - (node.clientWidth - TAB_WIDTH) / 2);
    }
  }, [selected, first]);

  return (
    <div className="day-strip" ref={strip} role="group" aria-label={t('classes:agenda.days')} data-testid="day-strip">
      {days.map((day) => (
        <button
          key={day}
          type="button"
          className={`day-strip__tab${day === selected ? ' day-strip__tab--selected' : ''}`}
          style={{ width: TAB_WIDTH }}
          aria-pressed={day === selected}
          tabIndex={day === selected ? 0 : -1}
          onClick={() => onSelect(day)}
          data-testid={day === today ? 'day-tab-today' : undefined}
        >
          <span className="day-strip__weekday">{day === today ? t('common:time.todayShort') : weekdayName(day, i18n.language, 'long')}</span>
          <strong>{String(dateOf(day)[2]).padStart(2, '0')}</strong>
          <span className="day-strip__month">{monthName(day, i18n.language)}</span>
        </button>
      ))}
    </div>
  );
}
