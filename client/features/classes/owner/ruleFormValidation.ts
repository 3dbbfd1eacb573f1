import type { RuleFormValues } from '@/features/classes/owner/ruleForm';
import { localDayOf } from '@/features/classes/owner/ruleForm';

export type RuleFormErrors = Partial<Record<'title' | 'startDate' | 'byDay' | 'untilDay' | 'count', string>>;

/**
 * The messages (catalogue keys) shown under the fields on submit; empty when the
 * rule can be sent. "Today" is the academy's, as the end day is.
 */
export function validateRuleForm(values: RuleFormValues, now: Date, zone: string): RuleFormErrors {
  const errors: RuleFormErrors = {};
  if (values.title.trim() === '') errors.title = 'classes:form.errors.titleRequired';
  if (!values.startDate) errors.startDate = 'classes:form.errors.startDateRequired';
  if (values.frequency === 'weekly' && values.byDay.length === 0) errors.byDay = 'classes:form.errors.selectDays';
  if (values.endMode === 'until') {
    const today = localDayOf(now.toISOString(), zone);
    if (!values.untilDay) errors.untilDay = 'classes:form.errors.untilRequired';
    else if (today !== null && values.untilDay < today) errors.untilDay = 'classes:form.errors.untilFuture';
  }
  if (values.endMode === 'count' && (values.count === null || values.count < 1)) errors.count = 'classes:form.errors.countMin';
  return errors;
}
