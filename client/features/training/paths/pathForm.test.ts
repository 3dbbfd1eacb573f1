import { describe, expect, it } from 'vitest';
import type { GraduationPath } from '@/features/training/api/types';
import {
  changeCriterionType,
  digitsOnly,
  emptyPathForm,
  formFromPath,
  gradesTakenByOtherPaths,
  pathInputFrom,
  validatePathForm,
  type PathFormValues,
} from '@/features/training/paths/pathForm';
import { clampPercent, criterionPercent, describeDuration, isQualified, nextSort, sortPaths } from '@/features/training/paths/pathFigures';

const valid: PathFormValues = {
  ...emptyPathForm(),
  sportId: 1,
  gradeId: 4,
  name: 'Blue belt promotion',
};

describe('path form validation', () => {
  it.each<[string, Partial<PathFormValues>, string[]]>([
    ['a complete form', {}, []],
    ['no sport', { sportId: null }, ['sport']],
    ['no grade', { gradeId: null }, ['grade']],
    ['a blank name', { name: '   ' }, ['name']],
    ['a 100-character name', { name: 'x'.repeat(100) }, []],
    ['a 101-character name', { name: 'x'.repeat(101) }, ['name']],
    ['no criterion', { criteria: [] }, ['criteria']],
    ['a zero threshold', { criteria: [{ type: 'classes_attended', threshold: '0', minMonths: '' }] }, ['threshold']],
    ['an empty threshold', { criteria: [{ type: 'competition_participations', threshold: '', minMonths: '' }] }, ['threshold']],
    ['a time criterion without months', { criteria: [{ type: 'time_since_last_belt', threshold: '1', minMonths: '' }] }, ['threshold']],
    ['a time criterion with months', { criteria: [{ type: 'time_since_last_belt', threshold: '1', minMonths: '6' }] }, []],
  ])('%s', (_case, change, errors) => {
    expect(validatePathForm({ ...valid, ...change })).toEqual(errors);
  });

  it('starts a new path active with one classes criterion of threshold 1', () => {
    const form = emptyPathForm();
    expect(form.active).toBe(true);
    expect(form.criteria).toEqual([{ type: 'classes_attended', threshold: '1', minMonths: '' }]);
  });

  it('keeps digits only in number fields', () => {
    expect(digitsOnly('1a2-3.5')).toBe('1235');
  });
});

describe('path form body', () => {
  it('sends a time criterion with threshold 1 and its months, whatever was typed', () => {
    const typed = { type: 'classes_attended' as const, threshold: '5', minMonths: '8' };
    const asTime = { ...typed, type: 'time_since_last_belt' as const };
    const body = pathInputFrom({ ...valid, name: '  Blue  ', criteria: [asTime, typed] });
    expect(body.criteria).toEqual([
      { type: 'time_since_last_belt', threshold: 1, minMonths: 8 },
      { type: 'classes_attended', threshold: 5 },
    ]);
    expect(body.name).toBe('Blue');
  });

  it('resets the threshold when the time type is chosen', () => {
    const changed = changeCriterionType({ type: 'classes_attended', threshold: '12', minMonths: '' }, 'time_since_last_belt');
    expect(changed.threshold).toBe('1');
    expect(changeCriterionType(changed, 'classes_attended').threshold).toBe('1');
  });

  it('round-trips a stored path', () => {
    const stored: GraduationPath = {
      id: 3,
      sportId: 1,
      gradeId: 7,
      name: 'Purple',
      description: null,
      active: false,
      criteria: [{ type: 'time_since_last_belt', threshold: 1, minMonths: 18 }],
    };
    expect(pathInputFrom(formFromPath(stored))).toEqual({
      sportId: 1,
      gradeId: 7,
      name: 'Purple',
      description: '',
      active: false,
      criteria: [{ type: 'time_since_last_belt', threshold: 1, minMonths: 18 }],
    });
  });
});

describe('grades already used', () => {
  const paths = [
    { id: 1, sportId: 1, gradeId: 10 },
    { id: 2, sportId: 1, gradeId: 11 },
    { id: 3, sportId: 2, gradeId: 12 },
  ] as GraduationPath[];

  it('disables grades of other paths of the same sport only', () => {
    expect([...gradesTakenByOtherPaths(paths, 1, null)].sort()).toEqual([10, 11]);
  });

  it('keeps the edited path its own grade', () => {
    expect([...gradesTakenByOtherPaths(paths, 1, 2)]).toEqual([10]);
  });
});

describe('durations and progress', () => {
  it.each([
    [400, { kind: 'yearsMonths', years: 1, months: 1 }],
    [365, { kind: 'yearsMonths', years: 1, months: 0 }],
    [45, { kind: 'months', months: 1 }],
    [20, { kind: 'days', days: 20 }],
    [0, { kind: 'none' }],
    [-3, { kind: 'none' }],
  ])('%i days', (days, expected) => {
    expect(describeDuration(days)).toEqual(expected);
  });

  it.each([
    [{ type: 'classes_attended', value: 15, threshold: 30 }, 50],
    [{ type: 'classes_attended', value: 15, threshold: 30, percentage: 80 }, 80],
    [{ type: 'classes_attended', value: 3, threshold: 0 }, 0],
    [{ type: 'classes_attended', value: 45, threshold: 30 }, 150],
  ] as const)('criterion %o is at %i %%', (item, percent) => {
    expect(criterionPercent(item)).toBe(percent);
  });

  it('clamps bars and qualifies only when every criterion is complete', () => {
    expect(clampPercent(150)).toBe(100);
    expect(clampPercent(-5)).toBe(0);
    const done = { type: 'classes_attended' as const, value: 30, threshold: 30 };
    const half = { type: 'competition_participations' as const, value: 1, threshold: 2 };
    expect(isQualified([done])).toBe(true);
    expect(isQualified([done, half])).toBe(false);
    expect(isQualified([])).toBe(false);
  });
});

describe('path table order', () => {
  const grades = new Map([
    [1, { id: 1, sortOrder: 2 }],
    [2, { id: 2, sortOrder: 1 }],
    [3, { id: 3, sortOrder: 3 }],
  ]) as never;
  const sports = new Map() as never;
  const paths = [
    { id: 1, gradeId: 1, name: 'B', active: true, qualifiedStudentCount: 4 },
    { id: 2, gradeId: 2, name: 'C', active: false, qualifiedStudentCount: null },
    { id: 3, gradeId: 3, name: 'A', active: true, qualifiedStudentCount: 0 },
  ] as GraduationPath[];
  const ids = (list: GraduationPath[]) => list.map((path) => path.id);

  it('follows the grade order until a column is chosen', () => {
    expect(ids(sortPaths(paths, null, { grades, sports }))).toEqual([2, 1, 3]);
  });

  it.each([
    ['name', true, [3, 1, 2]],
    ['students', true, [2, 3, 1]],
    ['status', true, [2, 1, 3]],
    ['name', false, [2, 1, 3]],
  ] as const)('by %s ascending %s', (column, ascending, expected) => {
    expect(ids(sortPaths(paths, { column, ascending }, { grades, sports }))).toEqual(expected);
  });

  it('reverses on a second click', () => {
    expect(nextSort(null, 'name')).toEqual({ column: 'name', ascending: true });
    expect(nextSort({ column: 'name', ascending: true }, 'name')).toEqual({ column: 'name', ascending: false });
    expect(nextSort({ column: 'name', ascending: false }, 'sport')).toEqual({ column: 'sport', ascending: true });
  });
});
