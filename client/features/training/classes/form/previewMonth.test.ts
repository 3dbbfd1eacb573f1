import { describe, expect, it } from 'vitest';
import { monthTitle, previewMonth, shiftMonth } from '@/features/training/classes/form/previewMonth';
import { expandRecurrenceRule } from '@/features/training/classes/recurrence/expandRecurrenceRule';

const PARIS = 'Europe/Paris';

/** Mondays and Wednesdays at 19:00 in Paris, from 2 March 2026, across the change to summer time (29 March). */
const occurrences = expandRecurrenceRule(
  { title: 'Fundamentals', frequency: 'weekly', interval: 1, start_date: '2026-03-02T19:00:00', by_day: ['MO', 'WE'], duration_min: 60 },
  new Date('2026-03-01T00:00:00Z'),
  new Date('2026-05-01T00:00:00Z'),
  PARIS,
);

const classDays = (weeks: ReturnType<typeof previewMonth>) =>
  weeks.flat().flatMap((cell) => (cell?.first ? [`${cell.date} ${cell.first.time}`] : []));

describe('preview month grid', () => {
  it('starts its weeks on Monday or on Sunday', () => {
    // 1 March 2026 is a Sunday.
    const monday = previewMonth([], 2026, 3, 1, PARIS);
    const sunday = previewMonth([], 2026, 3, 0, PARIS);
    expect(monday[0]?.findIndex((cell) => cell !== null)).toBe(6);
    expect(sunday[0]?.[0]?.date).toBe('2026-03-01');
    expect(monday.flat().filter(Boolean)).toHaveLength(31);
    expect(monday.every((week) => week.length === 7)).toBe(true);
  });

  it("places each class on its day in the academy's zone, at 19:00 on both sides of the change to summer time", () => {
    const march = classDays(previewMonth(occurrences, 2026, 3, 1, PARIS));
    expect(march).toEqual([
      '2026-03-02 19:00',
      '2026-03-04 19:00',
      '2026-03-09 19:00',
      '2026-03-11 19:00',
      '2026-03-16 19:00',
      '2026-03-18 19:00',
      '2026-03-23 19:00',
      '2026-03-25 19:00',
      '2026-03-30 19:00',
    ]);
  });

  it('reads the same instants on the day they fall on in another zone', () => {
    // 19:00 in Paris is the next morning in Tokyo.
    expect(classDays(previewMonth(occurrences, 2026, 3, 1, 'Asia/Tokyo'))[0]).toBe('2026-03-03 03:00');
  });

  it("shows a day's earliest class when it has several", () => {
    const twice = expandRecurrenceRule(
      { frequency: 'daily', interval: 1, start_date: '2026-04-01T18:00:00', count: 2 },
      new Date('2026-04-01T00:00:00Z'),
      new Date('2026-04-05T00:00:00Z'),
      PARIS,
    );
    const early = { ...twice[0]!, start_date: '2026-04-01T07:30:00+02:00' };
    expect(classDays(previewMonth([...twice, early], 2026, 4, 1, PARIS))).toEqual(['2026-04-01 07:30', '2026-04-02 18:00']);
  });

  it.each([
    [2026, 12, 1, [2027, 1]],
    [2026, 1, -1, [2025, 12]],
    [2026, 3, 14, [2027, 5]],
  ])('moves from %i-%i by %i months', (year, month, steps, expected) => {
    expect(shiftMonth(year, month, steps)).toEqual(expected);
  });

  it.each([
    ['fr', 'Mars 2026'],
    ['en', 'March 2026'],
    ['de', 'März 2026'],
  ])('names the month in %s with a capital', (language, title) => {
    expect(monthTitle(2026, 3, language)).toBe(title);
  });
});
