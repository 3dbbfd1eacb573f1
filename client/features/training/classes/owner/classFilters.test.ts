import { describe, expect, it } from 'vitest';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';
import { filterClasses, sortClasses } from '@/features/training/classes/owner/classFilters';
import { defaultClassFilters, type ClassFilters } from '@/features/training/classes/owner/ownerClassesStore';

const PARIS = 'Europe/Paris';

const classes: ClassRecord[] = [
  { id: 1, title: 'Fundamentals', description: 'Guard passing basics', original_date: '2026-03-02T19:00:00', recurrence_rule_id: 3 },
  { id: 2, title: 'Élan', status: 'canceled', original_date: '2026-03-03T19:00:00', recurrence_rule_id: 4 },
  // Scheduled on the 4th, moved to the 10th: its date is the 10th.
  { id: 3, title: 'advanced', status: 'moved', original_date: '2026-03-04T19:00:00', actual_date: '2026-03-10T20:00:00', recurrence_rule_id: 3 },
  { id: 4, title: 'Open mat', status: 'normal', start_time: '2026-03-07T11:00:00' },
  { id: 5, title: 'Broken', original_date: 'not a date' },
  { id: 6, title: 'Zebra', original_date: '2026-03-05T23:30:00Z' },
];

const ids = (list: readonly ClassRecord[]) => list.map((record) => record.id);
const all: ClassFilters = { search: '', status: 'all' };

describe('filterClasses', () => {
  it.each<[string, Partial<ClassFilters>, number[]]>([
    ['no filter', {}, [1, 2, 3, 4, 5, 6]],
    ['a search in the description, trimmed and any case', { search: '  GUARD ' }, [1]],
    ['a search in the title', { search: 'élan' }, [2]],
    ['status normal, absent status included', { status: 'normal' }, [1, 4, 5, 6]],
    ['status canceled', { status: 'canceled' }, [2]],
    ['status moved', { status: 'moved' }, [3]],
    ['a rule', { recurrenceRuleId: 3 }, [1, 3]],
    ['a start, included, and the moved date counts', { startDate: '2026-03-05T22:30:00.000Z' }, [3, 4, 6]],
    ['an end, included', { endDate: '2026-03-03T18:00:00.000Z' }, [1, 2]],
    ['a range, both ends included', { startDate: '2026-03-03T18:00:00.000Z', endDate: '2026-03-07T10:00:00.000Z' }, [2, 4, 6]],
    ['a range that the scheduled date of the moved class falls in', { startDate: '2026-03-04T00:00:00Z', endDate: '2026-03-04T23:59:59Z' }, []],
    ['search and status together', { search: 'a', status: 'normal' }, [1, 4, 6]],
  ])('%s', (_label, filters, expected) => {
    expect(ids(filterClasses(classes, { ...all, ...filters }, PARIS))).toEqual(expected);
  });

  it('reads wall-clock dates in the academy’s zone', () => {
    const late = [{ id: 7, original_date: '2026-03-05T00:30:00' }];
    const start = { ...all, startDate: '2026-03-05T00:00:00.000Z' };
    expect(ids(filterClasses(late, start, PARIS))).toEqual([]);
    expect(ids(filterClasses(late, start, 'America/New_York'))).toEqual([7]);
  });

  it('opens from today: yesterday’s classes are out, today’s in', () => {
    const now = new Date(2026, 2, 5, 15, 0);
    const list = [
      { id: 8, original_date: '2026-03-04T12:00:00.000Z' },
      { id: 9, original_date: '2026-03-05T12:00:00.000Z' },
    ];
    expect(ids(filterClasses(list, defaultClassFilters(now), PARIS))).toEqual([9]);
  });
});

describe('sortClasses', () => {
  it.each<[Parameters<typeof sortClasses>[1], number[]]>([
    ['date-asc', [5, 1, 2, 6, 4, 3]],
    ['date-desc', [3, 4, 6, 2, 1, 5]],
    // French collation: accents and case do not push a title to the end.
    ['title-asc', [3, 5, 2, 1, 4, 6]],
    ['title-desc', [6, 4, 1, 2, 5, 3]],
  ])('%s', (sortBy, expected) => {
    expect(ids(sortClasses(classes, sortBy, PARIS))).toEqual(expected);
  });

  it('leaves the given list alone', () => {
    const copy = [...classes];
    sortClasses(classes, 'date-desc', PARIS);
    expect(classes).toEqual(copy);
  });
});
