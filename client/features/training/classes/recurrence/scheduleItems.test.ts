import { describe, expect, it } from 'vitest';
import { expandRecurrenceRule } from './expandRecurrenceRule';
import { effectiveEnd, effectiveStart, isCompetitionItem, isOccurrence, isStoredClass, spansMidnight } from './scheduleItems';
import type { ClassRecord } from './types';

const PARIS = 'Europe/Paris';
const now = new Date('2026-05-01T08:00:00Z');
const [occurrence] = expandRecurrenceRule(
  { id: 1, frequency: 'daily', interval: 1, start_date: '2026-03-02T23:30:00', duration_min: 45 },
  new Date('2026-03-02T00:00:00Z'),
  new Date('2026-03-03T00:00:00Z'),
  PARIS,
);
const storedClass = (fields: Partial<ClassRecord>): ClassRecord & { isJoined: true } => ({ id: 4, original_date: '2026-03-02T18:00:00Z', ...fields, isJoined: true });

describe('item predicates', () => {
  it('tell occurrences, stored classes and competitions apart', () => {
    const competition = { date: '2026-04-01', name: 'Open' };
    const items = [occurrence!, storedClass({}), competition];
    expect(items.map((item) => [isOccurrence(item), isStoredClass(item), isCompetitionItem(item)])).toEqual([
      [true, false, false],
      [false, true, false],
      [false, false, true],
    ]);
    expect(isStoredClass({ id: 4, isJoined: false })).toBe(false);
  });
});

describe('effective times', () => {
  it.each([
    ['a normal class starts at its scheduled date', { actual_date: '2026-03-05T18:00:00Z' }, '2026-03-02T18:00:00.000Z'],
    ['a moved class starts at its new date', { status: 'moved', actual_date: '2026-03-05T18:00:00Z' }, '2026-03-05T18:00:00.000Z'],
    ['a moved class without a new date keeps its scheduled one', { status: 'moved', actual_date: null }, '2026-03-02T18:00:00.000Z'],
    ['a class without dates starts now', { original_date: null }, now.toISOString()],
  ])('%s', (_name, fields, start) => {
    expect(effectiveStart(storedClass(fields), PARIS, now).toISOString()).toBe(start);
  });

  it('ends a class after its length, or after 60 minutes without one', () => {
    expect(effectiveEnd(storedClass({ duration_min: 90 }), PARIS, now).toISOString()).toBe('2026-03-02T19:30:00.000Z');
    expect(effectiveEnd(storedClass({ duration_min: null }), PARIS, now).toISOString()).toBe('2026-03-02T19:00:00.000Z');
  });

  it('takes an occurrence’s own start and end', () => {
    expect(effectiveStart(occurrence!, PARIS).toISOString()).toBe('2026-03-02T22:30:00.000Z');
    expect(effectiveEnd(occurrence!, PARIS).toISOString()).toBe('2026-03-02T23:15:00.000Z');
  });

  it('says whether an item spans midnight in the academy’s zone', () => {
    expect(spansMidnight(occurrence!, PARIS)).toBe(true);
    expect(spansMidnight(occurrence!, 'UTC')).toBe(false);
    expect(spansMidnight(storedClass({ duration_min: 60 }), PARIS, now)).toBe(false);
  });
});
