import type { RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { localDayOf } from '@/features/training/classes/owner/ruleForm';

/** Why a field is refused; the form shows the text `classes:form.errors.<code>`. */
export type RuleFormErrorCode = 'titleRequired' | 'startDateRequired' | 'selectDays' | 'untilRequired' | 'untilFuture' | 'countMin';
export type RuleFormErrors = Partial<Record<'title' | 'startDate' | 'byDay' | 'untilDay' | 'count', RuleFormErrorCode>>;

/**
 * What is wrong with each field on submit; empty when the
 * rule can be sent. "Today" is the academy's, as the end day is.
 */
export function validateRuleForm(values: RuleFormValues, now: Date, zone: string): RuleFormErrors {
  const errors: RuleFormErrors = {};
  if (values.title.trim() === '') errors.title = 'titleRequired';
  if (!values.startDate) errors.startDate = 'startDateRequired';
  if (values.frequency === 'weekly' && values.byDay.length === 0) errors.byDay = 'selectDays';
  if (values.endMode === 'until') {
    const today = localDayOf(now.toISOString(), zone);
    if (!values.untilDay) errors.untilDay = 'untilRequired';
    else if (today !== null && values.untilDay < today) errors.untilDay = 'untilFuture';
  }
  if (values.endMode === 'count' && (values.count === null || values.count < 1)) errors.count = 'countMin';
  return errors;
}
