import { describe, expect, it } from 'vitest';
import { initialRuleForm, type RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { buildRulePayload, endOfLocalDay } from '@/features/training/classes/owner/rulePayload';
import { expandRecurrenceRule } from '@/features/training/classes/recurrence/expandRecurrenceRule';

const PARIS = 'Europe/Paris';
const now = new Date('2026-03-02T10:00:00.000Z');
const form: RuleFormValues = {
  ...initialRuleForm(null, now, PARIS),
  title: '  Fundamentals ',
  startDate: '2026-03-02T18:00:00.000Z',
  byDay: ['FR', 'MO'],
  untilDay: '2026-03-27',
};

describe('the end of a local day', () => {
  it.each([
    ['a winter day in Paris', '2026-03-27', PARIS, '2026-03-27T22:59:59.999Z'],
    ['a summer day in Paris', '2026-07-01', PARIS, '2026-07-01T21:59:59.999Z'],
    ['the day summer time starts', '2026-03-29', PARIS, '2026-03-29T21:59:59.999Z'],
    ['a day in New York', '2026-01-15', 'America/New_York', '2026-01-16T04:59:59.999Z'],
    ['a day in UTC', '2026-01-15', 'UTC', '2026-01-15T23:59:59.999Z'],
  ])('%s', (_label, day, zone, expected) => {
    expect(endOfLocalDay(day, zone)).toBe(expected);
  });

  it('is nothing for a text that is not a day', () => {
    expect(endOfLocalDay('27/03/2026', PARIS)).toBeUndefined();
  });
});

describe('the rule payload', () => {
  it('a weekly rule ending on a date: days in week order, until at the end of that day, no count', () => {
    const payload = buildRulePayload({ ...form, count: 12 }, PARIS);
    expect(payload).toMatchObject({
      title: 'Fundamentals',
      frequency: 'weekly',
      interval: 1,
      start_date: '2026-03-02T18:00:00.000Z',
      duration_min: 90,
      by_day: ['MO', 'FR'],
      until: '2026-03-27T22:59:59.999Z',
      need_subscription: false,
    });
    expect(payload).not.toHaveProperty('count');
    expect(payload).not.toHaveProperty('assistant_ids');
  });

  it('keeps the chosen last day’s class in the series', () => {
    const payload = buildRulePayload(form, PARIS);
    const occurrences = expandRecurrenceRule({ ...payload, id: 3 }, new Date('2026-03-01T00:00:00Z'), new Date('2026-04-30T00:00:00Z'), PARIS);
    expect(occurrences.at(-1)?.occurrenceKey).toBe('rule_3_2026-03-27');
  });

  it.each<[string, Partial<RuleFormValues>, Record<string, unknown>, string[]]>([
    ['count mode', { endMode: 'count', count: 8 }, { count: 8 }, ['until']],
    ['no end', { endMode: 'never', count: 8 }, {}, ['until', 'count']],
    ['a daily rule', { frequency: 'daily' }, { frequency: 'daily' }, ['by_day']],
    ['assistants, the professor left out', { professorId: 5, assistantIds: [5, 6] }, { professor_id: 5, assistant_ids: [6] }, []],
    ['only the professor as assistant', { professorId: 5, assistantIds: [5] }, { professor_id: 5 }, ['assistant_ids']],
    ['emptied interval and duration', { interval: null, durationMin: null }, { interval: 1, duration_min: 90 }, []],
    ['an interval below 1', { interval: 0 }, { interval: 1 }, []],
    ['no capacity', { maxCapacity: null }, { max_capacity: null }, []],
  ])('%s', (_label, changes, expected, absent) => {
    const payload = buildRulePayload({ ...form, ...changes }, PARIS);
    expect(payload).toMatchObject(expected);
    for (const field of absent) expect(payload).not.toHaveProperty(field);
  });

  it('is never built without a start date', () => {
    expect(() => buildRulePayload({ ...form, startDate: null }, PARIS)).toThrow();
  });
});
