import { describe, expect, it } from 'vitest';
import { assistantNames, nameOf, ruleTimeRange, withNames } from '@/features/training/classes/owner/ruleDisplay';
import { sortRuleTable } from '@/features/training/classes/owner/ruleOrder';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

const rule = (fields: Partial<RecurrenceRule>): RecurrenceRule => ({ frequency: 'weekly', interval: 1, start_date: '2026-03-02T19:00:00', ...fields });

const members = new Map([
  [7, { name: 'Zoé Martin' }],
  [8, { name: 'Élodie Bernard' }],
  [9, { name: 'Ana Costa' }],
]);
const sports = [{ id: 1, name: 'Brazilian jiu-jitsu', slug: 'jjb' }];

describe('rule names and times', () => {
  it('names the professor and sport by id, and the table sorts on those names', () => {
    const rules = [rule({ id: 1, professor_id: 7, sport_id: 1 }), rule({ id: 2, professor_id: 8 }), rule({ id: 3, professor_id: 99 })].map((entry) =>
      withNames(entry, members, sports),
    );
    expect(rules.map((entry) => [nameOf(entry.professor), nameOf(entry.sport)])).toEqual([
      ['Zoé Martin', 'Brazilian jiu-jitsu'],
      ['Élodie Bernard', ''],
      ['', ''],
    ]);
    const byProfessor = sortRuleTable(rules, { column: 'professor', descending: false }, new Date('2026-03-01T00:00:00Z'), 'Europe/Paris');
    // French collation puts "Élodie" before "Zoé"; the unknown professor sorts as an empty name.
    expect(byProfessor.map((entry) => entry.id)).toEqual([3, 2, 1]);
  });

  it.each([
    ['2026-03-02T19:00:00', 90, 'Europe/Paris', '19:00 - 20:30'],
    // An instant is shown in the academy's zone: 18:00 UTC is 19:00 in Paris in winter, 20:00 in summer.
    ['2026-03-02T18:00:00Z', 60, 'Europe/Paris', '19:00 - 20:00'],
    ['2026-07-06T18:00:00Z', 60, 'Europe/Paris', '20:00 - 21:00'],
    ['2026-03-02T23:30:00', 60, 'America/New_York', '23:30 - 00:30'],
    ['not a date', 60, 'Europe/Paris', ''],
  ])('%s for %i min in %s reads %s', (start, duration, zone, text) => {
    expect(ruleTimeRange(rule({ start_date: start, duration_min: duration }), zone)).toBe(text);
  });

  it('lists the assistants found among the members, in the rule order', () => {
    expect(assistantNames(rule({ assistant_ids: [9, 42, 7] }), members)).toEqual(['Ana Costa', 'Zoé Martin']);
    expect(assistantNames(rule({ assistant_ids: null }), members)).toEqual([]);
  });
});
