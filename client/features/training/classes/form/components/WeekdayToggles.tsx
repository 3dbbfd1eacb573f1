import { useTranslation } from 'react-i18next';
import { DAY_ORDER, orderedDays } from '@/features/training/classes/owner/ruleForm';
import type { DayOfWeek } from '@/features/training/classes/recurrence/types';
import { dayAbbreviation } from '@/features/training/classes/form/dayNames';

interface WeekdayTogglesProps {
  selected: readonly DayOfWeek[];
  onChange: (days: DayOfWeek[]) => void;
  error?: string;
}

/** Seven toggles, Monday to Sunday, each showing its day's first three letters. */
export function WeekdayToggles({ selected, onChange, error }: WeekdayTogglesProps) {
  const { t } = useTranslation();
  return (
    <fieldset className="tr-field cf-weekdays" data-testid="rule-weekdays">
      <legend>{t('classes:form.labels.weekdays')}</legend>
      <div className="tr-row">
        {DAY_ORDER.map((day) => {
          const on = selected.includes(day);
          const name = t(`common:recurrence.days.${day}`);
          return (
            <button
              key={day}
              type="button"
              className={on ? 'cf-day cf-day--on' : 'cf-day'}
              aria-pressed={on}
              aria-label={name}
              data-day={day}
              onClick={() => onChange(orderedDays(on ? selected.filter((other) => other !== day) : [...selected, day]))}
            >
              {dayAbbreviation(name)}
            </button>
          );
        })}
      </div>
      {error && <p className="tr-error">{error}</p>}
    </fieldset>
  );
}
