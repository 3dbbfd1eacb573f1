import { describe, expect, it } from 'vitest';
import { initialRuleForm, type RuleFormValues } from '@/features/training/classes/owner/ruleForm';
import { previewOccurrences, previewTitle, previewWeekStart } from '@/features/training/classes/owner/rulePreview';

const PARIS = 'Europe/Paris';
const base: RuleFormValues = {
  ...initialRuleForm(null, new Date('2026-01-01T00:00:00Z'), PARIS),
  title: 'Fundamentals',
  startDate: '2026-01-05T18:00:00.000Z',
  byDay: ['MO'],
  endMode: 'never',
};
const days = (values: RuleFormValues, year: number, month: number) =>
  previewOccurrences(values, year, month, PARIS).map((occurrence) => occurrence.occurrenceKey.slice(-10));

describe('the rule preview', () => {
  it('reaches six months after the start while the displayed month is early', () => {
    const shown = days(base, 2026, 1);
    expect(shown[0]).toBe('2026-01-05');
    // The window ends on Sunday 5 July 19:00: the last Monday before it is 29 June.
    expect(shown.at(-1)).toBe('2026-06-29');
  });

  it('reaches two months past a later displayed month', () => {
    expect(days(base, 2026, 9).at(-1)).toBe('2026-10-26');
  });

  it('stops at 200 occurrences', () => {
    const daily = { ...base, frequency: 'daily' as const, byDay: [] };
    const shown = days(daily, 2027, 1);
    expect(shown).toHaveLength(200);
    expect(shown[0]).toBe('2026-01-05');
  });

  it('shows nothing without a start', () => {
    expect(previewOccurrences({ ...base, startDate: null }, 2026, 1, PARIS)).toEqual([]);
  });

  it.each([
    ['en', 0],
    ['fr', 1],
    ['ja', 1],
  ])('weeks start on day %s in %s', (language, first) => {
    expect(previewWeekStart(language)).toBe(first);
  });

  it.each([
    ['Kids', 'Kids'],
    ['Open m', 'Open m'],
    ['Fundamentals', 'Fundam...'],
    ['', undefined],
  ])('the cell title of %j', (title, shown) => {
    expect(previewTitle(title)).toBe(shown);
  });
});
