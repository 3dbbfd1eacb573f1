import { describe, expect, it } from 'vitest';
import { endModeOf, initialRuleForm, intervalUnit, parseWholeNumber } from '@/features/training/classes/owner/ruleForm';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

const PARIS = 'Europe/Paris';
const now = new Date('2026-03-10T09:15:00.000Z');

describe('the rule form’s first values', () => {
  it('a new rule: weekly, every week, starting now, 90 minutes, ending on a date to pick', () => {
    expect(initialRuleForm(null, now, PARIS)).toMatchObject({
      frequency: 'weekly',
      interval: 1,
      startDate: '2026-03-10T09:15:00.000Z',
      durationMin: 90,
      byDay: [],
      endMode: 'until',
      untilDay: null,
      needSubscription: false,
    });
  });

  it('an existing rule: its fields, weekdays in week order from a JSON text, the end day in the academy’s zone', () => {
    const rule: RecurrenceRule = {
      id: 3,
      title: 'No-gi',
      frequency: 'WEEKLY',
      interval: 2,
      start_date: '2026-01-07T20:30:00',
      by_day: '["FR","WE","XX"]',
      until: '2026-06-30T21:59:59.999Z',
      duration_min: 60,
      assistants: [{ userId: 7 }, { id: 8 }],
      need_subscription: true,
    };
    expect(initialRuleForm(rule, now, PARIS)).toMatchObject({
      title: 'No-gi',
      frequency: 'weekly',
      interval: 2,
      startDate: '2026-01-07T19:30:00.000Z',
      byDay: ['WE', 'FR'],
      durationMin: 60,
      assistantIds: [7, 8],
      needSubscription: true,
      endMode: 'until',
      untilDay: '2026-06-30',
      count: null,
    });
  });

  it.each<[Partial<RecurrenceRule>, string]>([
    [{ until: '2026-06-30T00:00:00Z', count: 5 }, 'until'],
    [{ count: 5 }, 'count'],
    [{ count: 0 }, 'count'],
    [{ until: null, count: null }, 'never'],
    [{}, 'never'],
  ])('an existing rule with %o opens in mode %s', (fields, mode) => {
    expect(endModeOf(fields)).toBe(mode);
  });
});

describe('small field rules', () => {
  it.each<[Parameters<typeof intervalUnit>[0], number | null, string]>([
    ['monthly', 1, 'month'],
    ['monthly', 2, 'months'],
    ['daily', null, 'day'],
    ['weekly', 3, 'weeks'],
    ['yearly', 1, 'year'],
  ])('the interval help of a %s rule every %s uses %s', (frequency, interval, key) => {
    expect(intervalUnit(frequency, interval)).toBe(key);
  });

  it.each<[string, number | null]>([
    ['12', 12],
    ['12abc', 12],
    ['', null],
    ['abc', null],
  ])('the numeric text %j reads as %s', (text, value) => {
    expect(parseWholeNumber(text)).toBe(value);
  });
});
