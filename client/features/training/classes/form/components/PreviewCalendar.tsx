import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { IconButton } from '@/core/ui/Button';
import { dayAbbreviation } from '@/features/training/classes/form/dayNames';
import { monthTitle, previewMonth, shiftMonth } from '@/features/training/classes/form/previewMonth';
import { monthOf } from '@/features/training/classes/form/zonedInput';
import type { RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { DAY_ORDER } from '@/features/training/classes/owner/ruleForm';
import { previewOccurrences, previewTitle, previewWeekStart } from '@/features/training/classes/owner/rulePreview';

interface PreviewCalendarProps {
  values: RuleFormValues;
  zone: string;
}

/** The month grid of the rule being edited: each day's first class, arrows between months, and the count. */
export function PreviewCalendar({ values, zone }: PreviewCalendarProps) {
  const { t, i18n } = useTranslation();
  const narrow = useLayoutMode() === 'mobile';
  const language = i18n.language;
  const weekStart = previewWeekStart(language);
  const startMonth = monthOf(values.startDate, zone);
  const startKey = startMonth ? `${startMonth[0]}-${startMonth[1]}` : '';
  const [shown, setShown] = useState<[number, number]>(() => startMonth ?? [new Date().getFullYear(), new Date().getMonth() + 1]);
  // A new start month brings the calendar to it.
  useEffect(() => {
    if (startMonth) setShown(startMonth);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- startKey names startMonth
  }, [startKey]);
  const [year, month] = shown;
  const occurrences = useMemo(() => previewOccurrences(values, year, month, zone), [values, year, month, zone]);
  const weeks = useMemo(() => previewMonth(occurrences, year, month, weekStart, zone), [occurrences, year, month, weekStart, zone]);
  const cellTitle = previewTitle(values.title.trim()) ?? t('classes:fallback.untitledCourse');
  const headerDays = weekStart === 0 ? ['SU', ...DAY_ORDER.slice(0, 6)] : DAY_ORDER;

  return (
    <section className="tr-card cf-preview" data-testid="rule-preview" aria-label={t('classes:form.preview.title')}>
      <div className="tr-row cf-preview__header">
        <IconButton icon="chevron-back" label={t('classes:form.preview.previousMonth')} onClick={() => setShown(shiftMonth(year, month, -1))} />
        <strong data-testid="rule-preview-month">{monthTitle(year, month, language)}</strong>
        <IconButton icon="chevron-forward" label={t('classes:form.preview.nextMonth')} onClick={() => setShown(shiftMonth(year, month, 1))} />
      </div>
      <table className="cf-preview__grid">
        <thead>
          <tr>
            {headerDays.map((day) => (
              <th key={day} scope="col">
                {dayAbbreviation(t(`common:recurrence.days.${day}`))}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeks.map((week, row) => (
            <tr key={row}>
              {week.map((cell, column) =>
                cell ? (
                  <td key={cell.date} data-date={cell.date} className={cell.first ? 'cf-preview__day cf-preview__day--on' : 'cf-preview__day'}>
                    <span className="cf-preview__number">{cell.day}</span>
                    {cell.first &&
                      (narrow ? (
                        <span className="cf-preview__dot" data-testid="preview-dot" />
                      ) : (
                        <span className="cf-preview__class" data-testid="preview-class">
                          <span>{cell.first.time}</span> <span>{cellTitle}</span>
                        </span>
                      ))}
                  </td>
                ) : (
                  <td key={`empty-${column}`} />
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
      <p className="tr-muted" data-testid="rule-preview-count">
        {occurrences.length > 0 ? t('classes:form.preview.occurrences', { count: occurrences.length }) : t('classes:form.preview.noOccurrences')}
      </p>
    </section>
  );
}
