import type { RecurrenceRuleInput } from '@/features/training/classes/api/types';
import { DEFAULT_DURATION_MIN, DEFAULT_INTERVAL, orderedDays, type RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { DAY_MS, dayNumber, instantOf } from '@/features/training/classes/recurrence/wallClock';

/**
 * The last instant of a local day in the zone: `until` is the last instant a
 * class may start, so the chosen day's own classes stay in the series.
 */
export function endOfLocalDay(day: string, zone: string): string | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return undefined;
  const nextMidnight = (dayNumber(Number(match[1]), Number(match[2]), Number(match[3])) + 1) * DAY_MS;
  return new Date(instantOf(nextMidnight, zone) - 1).toISOString();
}

/**
 * The body of a rule create or update, from validated values. Only the end
 * mode's own field is sent (never both until and count), weekdays only for a
 * weekly rule, assistants only when there are some.
 */
export function buildRulePayload(values: RuleFormValues, zone: string): RecurrenceRuleInput {
  if (!values.startDate) throw new Error('A rule is sent only once it has a start date');
  const payload: RecurrenceRuleInput = {
    title: values.title.trim(),
    description: values.description,
    frequency: values.frequency,
    interval: values.interval !== null && values.interval >= 1 ? values.interval : DEFAULT_INTERVAL,
    start_date: new Date(values.startDate).toISOString(),
    duration_min: values.durationMin !== null && values.durationMin >= 1 ? values.durationMin : DEFAULT_DURATION_MIN,
    max_capacity: values.maxCapacity,
    professor_id: values.professorId,
    address_id: values.addressId,
    required_materials: values.requiredMaterials,
    difficulty: values.difficulty,
    need_subscription: values.needSubscription,
    sport_id: values.sportId,
  };
  if (values.frequency === 'weekly') payload.by_day = orderedDays(values.byDay);
  if (values.endMode === 'until' && values.untilDay) payload.until = endOfLocalDay(values.untilDay, zone);
  if (values.endMode === 'count' && values.count !== null) payload.count = values.count;
  const assistants = values.assistantIds.filter((id) => id !== values.professorId);
  if (assistants.length > 0) payload.assistant_ids = assistants;
  return payload;
}
