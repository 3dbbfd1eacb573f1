import { describe, expect, it } from 'vitest';
import { isRuleActive, nextRuleTableSort, sortRuleCards, sortRuleTable, startMinutes, type RuleColumn } from '@/features/training/classes/owner/ruleOrder';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

const PARIS = 'Europe/Paris';
const now = new Date('2026-03-10T12:00:00.000Z');
const weekly = { frequency: 'weekly', interval: 1 };

const rules: RecurrenceRule[] = [
  { ...weekly, id: 1, title: 'Open mat', start_date: '2026-01-03T11:00:00', by_day: ['SA'], duration_min: 120, sport: { slug: 'grappling' } },
  { ...weekly, id: 2, title: 'évolution', start_date: '2026-01-05T19:00:00', by_day: ['WE', 'MO'], duration_min: 60, until: '2026-03-01T00:00:00Z', professor: { firstName: 'Zoé', lastName: 'Roy' } },
  { ...weekly, id: 3, title: 'Kids', start_date: '2026-01-05T17:30:00', by_day: '["MO","TH"]', duration_min: 45, address: { name: 'Annexe' }, professor: { name: 'Ana' } },
  { frequency: 'monthly', interval: 1, id: 4, title: 'Seminar', start_date: '2026-01-10T10:00:00Z', sport: { slug: 'bjj' } },
  { ...weekly, id: 5, title: 'Broken', start_date: 'soon', by_day: ['TU'], duration_min: 90, until: '2026-12-31T22:59:59.999Z' },
];
const ids = (list: readonly RecurrenceRule[]) => list.map((rule) => rule.id);

describe('rule lists', () => {
  it('cards by weekday: first day, then start time in the academy; rules without days last', () => {
    expect(ids(sortRuleCards(rules, 'weekday', PARIS))).toEqual([3, 2, 5, 1, 4]);
  });

  it('cards alphabetically, with French collation', () => {
    expect(ids(sortRuleCards(rules, 'alphabetical', PARIS))).toEqual([5, 2, 3, 1, 4]);
  });

  it.each<[RuleColumn, number[]]>([
    ['title', [5, 2, 3, 1, 4]],
    ['sport', [2, 3, 5, 4, 1]],
    ['recurrence', [3, 2, 5, 1, 4]],
    // Open mat 11:00 in Paris and the seminar at 10:00 UTC start at the same minute.
    ['time', [1, 4, 3, 2, 5]],
    ['duration', [3, 2, 5, 1, 4]],
    ['professor', [1, 4, 5, 3, 2]],
    ['address', [1, 2, 4, 5, 3]],
    ['status', [1, 3, 4, 5, 2]],
  ])('the table by %s', (column, expected) => {
    expect(ids(sortRuleTable(rules, { column, descending: false }, now, PARIS))).toEqual(expected);
  });

  it('reversing keeps rules without a value last', () => {
    expect(ids(sortRuleTable(rules, { column: 'time', descending: true }, now, PARIS))).toEqual([2, 3, 1, 4, 5]);
    expect(ids(sortRuleTable(rules, { column: 'duration', descending: true }, now, PARIS))).toEqual([1, 5, 2, 3, 4]);
    expect(ids(sortRuleTable(rules, { column: 'recurrence', descending: true }, now, PARIS))).toEqual([1, 5, 2, 3, 4]);
  });

  it('a second click on a column reverses it, another column starts ascending', () => {
    const first = nextRuleTableSort(null, 'time');
    expect(first).toEqual({ column: 'time', descending: false });
    expect(nextRuleTableSort(first, 'time')).toEqual({ column: 'time', descending: true });
    expect(nextRuleTableSort({ column: 'time', descending: true }, 'title')).toEqual({ column: 'title', descending: false });
  });

  it.each([
    ['no end', null, true],
    ['an end ahead', '2026-03-10T12:00:01Z', true],
    ['an end now', '2026-03-10T12:00:00Z', false],
    ['an end past', '2026-03-01T00:00:00Z', false],
  ])('a rule with %s is active: %s', (_label, until, active) => {
    expect(isRuleActive({ until }, now, PARIS)).toBe(active);
  });

  it('reads the start time in the academy’s zone', () => {
    expect(startMinutes({ ...weekly, start_date: '2026-07-01T17:00:00Z' }, PARIS)).toBe(19 * 60);
    expect(startMinutes({ ...weekly, start_date: '2026-07-01T19:00:00' }, PARIS)).toBe(19 * 60);
  });
});
