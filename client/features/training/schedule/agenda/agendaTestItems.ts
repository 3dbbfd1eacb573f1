// Schedule items for the agenda tests: stored classes and occurrences written as local wall-clock times.
import type { Occurrence, ScheduledClass } from '@/features/training/classes/recurrence/types';

let nextId = 1;

export function storedClass(start: string, minutes: number, fields: Partial<ScheduledClass> = {}): ScheduledClass {
  nextId += 1;
  return { id: nextId, original_date: start, duration_min: minutes, status: 'normal', isJoined: true, ...fields };
}

export function occurrence(start: string, end: string, rule: Record<string, unknown> = {}): Occurrence {
  nextId += 1;
  return {
    occurrenceKey: `rule-${nextId}-${start}`,
    recurrence_rule_id: nextId,
    title: 'Open mat',
    description: undefined,
    start_date: start,
    end_date: end,
    duration_min: 60,
    academy_id: 1,
    isJoined: false,
    recurrence_rule: { frequency: 'weekly', interval: 1, start_date: start, ...rule },
  };
}
