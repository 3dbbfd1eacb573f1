import { describe, expect, it } from 'vitest';
import { isApiError } from '@/core/api/apiError';
import {
  academyClassesQuery,
  assistantsQuery,
  classQuery,
  classesByRuleQuery,
  nextClassesPage,
  ownerClassPagesQuery,
  ownerClassesQuery,
  ownerRulesQuery,
  ratingAverageQuery,
  recurrenceRulesQuery,
  studentsSummaryQuery,
} from '@/features/training/classes/api/classQueries';

const MIN = 60_000;

describe('class queries', () => {
  it.each([
    ['an academy’s window', academyClassesQuery(4, { start: 's', end: 'e', perPage: 50 }), ['classes', 'academy', 4, 's', 'e', 50], 5 * MIN, 10 * MIN],
    ['no academy', academyClassesQuery(null, {}), ['classes', 'all'], 5 * MIN, 10 * MIN],
    ['rules', recurrenceRulesQuery(4), ['recurrence-rules', 4], 5 * MIN, 10 * MIN],
    ['owner rules', ownerRulesQuery(4), ['owner-recurrence-rules', 4], 5 * MIN, undefined],
    ['owner classes', ownerClassesQuery(4), ['owner-classes', 4], 3 * MIN, undefined],
    ['owner pages', ownerClassPagesQuery(4, 'rated'), ['owner-classes-paginated', 4, 20, 'rated'], 3 * MIN, undefined],
    ['a rule’s classes', classesByRuleQuery(4, 3), ['classes-by-rule', 4, 3], 3 * MIN, undefined],
    ['assistants', assistantsQuery(9), ['assistant-professors', 9], 3 * MIN, undefined],
    ['rating average', ratingAverageQuery(9), ['class-rating-average', 9], 3 * MIN, undefined],
    ['students summary', studentsSummaryQuery(9), ['class-students-summary', 9], 3 * MIN, undefined],
  ])('%s: key and times', (_label, options, key, staleTime, gcTime) => {
    expect(options.queryKey).toEqual(key);
    expect(options.staleTime).toBe(staleTime);
    expect(options.gcTime).toBe(gcTime);
  });

  it('the schedule and its rules retry twice, and never an access refusal', () => {
    for (const options of [academyClassesQuery(4, {}), recurrenceRulesQuery(4)]) {
      const retry = options.retry as (count: number, error: unknown) => boolean;
      const serverError = { status: 500, message: 'x' };
      expect(isApiError(serverError)).toBe(true);
      expect([0, 1, 2].map((count) => retry(count, serverError))).toEqual([true, true, false]);
      expect(retry(0, { status: 403, message: 'x' })).toBe(false);
    }
  });

  it.each([
    [1, 0, false],
    [0, 9, false],
    [4, 9, true],
  ])('one class is asked for only with both ids (academy %i, class %i)', (academyId, classId, enabled) => {
    expect(classQuery(academyId, classId).enabled).toBe(enabled);
  });

  it.each([
    [20, 1, 2],
    [25, 2, 3],
    [19, 1, undefined],
    [0, 3, undefined],
  ])('a last page of %i classes after %i pages asks next for page %s', (size, pageCount, expected) => {
    const page = Array.from({ length: size }, (_, id) => ({ id }));
    expect(nextClassesPage(page, Array.from({ length: pageCount }, () => page), 20)).toBe(expected);
  });
});
