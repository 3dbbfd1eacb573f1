import { describe, expect, it } from 'vitest';
import { expandRecurrenceRule } from './expandRecurrenceRule';
import { mergeOccurrencesWithClasses } from './mergeOccurrencesWithClasses';
import { effectiveStart } from './scheduleItems';
import type { ClassRecord, RecurrenceRule, ScheduleItem } from './types';

const PARIS = 'Europe/Paris';
const fundamentals: RecurrenceRule = {
  id: 1,
  academy_id: 5,
  title: 'Fundamentals',
  frequency: 'weekly',
  interval: 1,
  start_date: '2026-03-02T19:00:00',
  by_day: ['MO', 'WE'],
  duration_min: 60,
};
// Monday 2, Wednesday 4, Monday 9, Wednesday 11 March.
const occurrences = expandRecurrenceRule(fundamentals, new Date('2026-03-01T00:00:00Z'), new Date('2026-03-12T00:00:00Z'), PARIS);

const stored = (fields: Partial<ClassRecord> & { id: number }): ClassRecord => ({ academy_id: 5, status: 'normal', ...fields });

/** Each item as "class 12" or "rule 1 2026-03-04", in order. */
const describeItems = (items: ScheduleItem[]) =>
  items.map((item) => (item.isJoined ? `class ${item.id}` : `rule ${item.recurrence_rule_id} ${item.start_date.slice(0, 10)}`));

describe('mergeOccurrencesWithClasses', () => {
  it('shows an occurrence that exists as a stored class once, as the class', () => {
    const merged = mergeOccurrencesWithClasses(occurrences, [stored({ id: 12, recurrence_rule_id: 1, original_date: '2026-03-04T18:00:00Z' })], PARIS);
    expect(describeItems(merged)).toEqual(['rule 1 2026-03-02', 'class 12', 'rule 1 2026-03-09', 'rule 1 2026-03-11']);
    expect(merged[1]).toMatchObject({ id: 12, isJoined: true });
  });

  it('lets a moved class replace the occurrence of its scheduled day and shows it at its new time', () => {
    const moved = stored({ id: 13, recurrence_rule_id: 1, status: 'moved', original_date: '2026-03-09T18:00:00Z', actual_date: '2026-03-10T17:00:00Z' });
    const merged = mergeOccurrencesWithClasses(occurrences, [moved], PARIS);
    expect(describeItems(merged)).toEqual(['rule 1 2026-03-02', 'rule 1 2026-03-04', 'class 13', 'rule 1 2026-03-11']);
    expect(effectiveStart(merged[2]!, PARIS).toISOString()).toBe('2026-03-10T17:00:00.000Z');
  });

  it('matches classes by the local day in the academy’s zone, not the UTC day', () => {
    const early: RecurrenceRule = { ...fundamentals, id: 2, start_date: '2026-03-02T00:30:00' };
    const tokyo = 'Asia/Tokyo';
    const list = expandRecurrenceRule(early, new Date('2026-03-01T00:00:00Z'), new Date('2026-03-05T00:00:00Z'), tokyo);
    // 00:30 in Tokyo on 4 March is 15:30 UTC on 3 March; the class was set to 10:00 that day (01:00 UTC on 4 March).
    const merged = mergeOccurrencesWithClasses(list, [stored({ id: 14, recurrence_rule_id: 2, original_date: '2026-03-04T01:00:00Z' })], tokyo);
    expect(describeItems(merged)).toEqual(['rule 2 2026-03-02', 'class 14']);
  });

  it('keeps the later of two classes for the same rule and day', () => {
    const merged = mergeOccurrencesWithClasses(
      occurrences.slice(0, 1),
      [stored({ id: 20, recurrence_rule_id: 1, original_date: '2026-03-02T18:00:00Z' }), stored({ id: 21, recurrence_rule_id: 1, original_date: '2026-03-02T18:00:00Z' })],
      PARIS,
    );
    expect(describeItems(merged)).toEqual(['class 21']);
  });

  it('lets a one-off class of the same academy, title (any case) and minute stand in for an occurrence', () => {
    const oneOffs = [
      stored({ id: 30, title: 'FUNDAMENTALS', original_date: '2026-03-02T19:00:00+01:00' }),
      stored({ id: 31, title: 'Fundamentals', original_date: '2026-03-04T19:01:00+01:00' }),
      stored({ id: 32, title: 'Fundamentals', academy_id: 6, original_date: '2026-03-09T18:00:00Z' }),
      stored({ id: 33, title: 'Seminar', original_date: '2026-03-11T18:00:00Z' }),
    ];
    const merged = mergeOccurrencesWithClasses(occurrences, oneOffs, PARIS);
    // 30 replaces Monday 2; 31 (a minute late), 32 (another academy) and 33 (another title) stand beside theirs.
    expect(describeItems(merged)).toEqual(['class 30', 'rule 1 2026-03-04', 'class 31', 'rule 1 2026-03-09', 'class 32', 'rule 1 2026-03-11', 'class 33']);
  });

  it('uses one one-off class for one occurrence only', () => {
    const twice = [occurrences[0]!, { ...occurrences[0]!, recurrence_rule_id: 9, occurrenceKey: 'rule_9_2026-03-02' }];
    const merged = mergeOccurrencesWithClasses(twice, [stored({ id: 34, title: 'fundamentals', original_date: '2026-03-02T18:00:00Z' })], PARIS);
    expect(describeItems(merged)).toEqual(['class 34', 'rule 9 2026-03-02']);
  });

  it('appends rule classes that match no occurrence and one-off classes, sorted by date', () => {
    const merged = mergeOccurrencesWithClasses(
      occurrences,
      [
        stored({ id: 40, recurrence_rule_id: 1, original_date: '2026-03-03T18:00:00Z' }),
        stored({ id: 41, title: 'Open mat', original_date: '2026-03-01T10:00:00Z' }),
        stored({ id: 42, recurrence_rule_id: 8, original_date: '2026-03-20T18:00:00Z' }),
      ],
      PARIS,
    );
    expect(describeItems(merged)).toEqual(['class 41', 'rule 1 2026-03-02', 'class 40', 'rule 1 2026-03-04', 'rule 1 2026-03-09', 'rule 1 2026-03-11', 'class 42']);
  });

  it('keeps one item per rule and day', () => {
    const doubled = [...occurrences.slice(0, 2), ...occurrences.slice(0, 2)];
    const merged = mergeOccurrencesWithClasses(doubled, [stored({ id: 50, recurrence_rule_id: 1, original_date: '2026-03-04T18:00:00Z' })], PARIS);
    expect(describeItems(merged)).toEqual(['rule 1 2026-03-02', 'class 50']);
  });

  it('lets a class known only by its new date replace the occurrence of that day listed before it', () => {
    const undated = stored({ id: 51, recurrence_rule_id: 1, status: 'moved', original_date: null, actual_date: '2026-03-09T17:00:00Z' });
    const merged = mergeOccurrencesWithClasses(occurrences, [undated], PARIS);
    expect(describeItems(merged)).toEqual(['rule 1 2026-03-02', 'rule 1 2026-03-04', 'class 51', 'rule 1 2026-03-11']);
  });

  it('reads wall-clock class dates in the academy’s zone', () => {
    const merged = mergeOccurrencesWithClasses(occurrences.slice(0, 1), [stored({ id: 60, title: 'fundamentals', original_date: '2026-03-02T19:00:00' })], PARIS);
    expect(describeItems(merged)).toEqual(['class 60']);
  });
});
