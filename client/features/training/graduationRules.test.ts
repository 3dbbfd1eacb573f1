import { describe, expect, it } from 'vitest';
import {
  canManageUserGraduations,
  dateInputToIso,
  formatAwardDate,
  isoToDateInput,
  validateGraduationForm,
  type GraduationManagerView,
} from '@/features/training/graduationRules';

describe('who may manage a member graduations', () => {
  const base: GraduationManagerView = {
    viewerId: 1,
    memberId: 2,
    isAcademyManager: true,
    activeAcademyId: 10,
    memberStatus: 'owner_managed',
  };
  it.each<[string, Partial<GraduationManagerView>, boolean]>([
    ['a manager, for an owner-managed member', {}, true],
    ['a manager, for a member with an account', { memberStatus: 'validated' }, false],
    ['a manager, member status unknown', { memberStatus: undefined }, false],
    ['a manager without an active academy', { activeAcademyId: null }, false],
    ['a student, for another member', { isAcademyManager: false }, false],
    ['the member himself', { memberId: 1, isAcademyManager: false, memberStatus: 'validated' }, true],
  ])('%s', (_case, change, expected) => {
    expect(canManageUserGraduations({ ...base, ...change })).toBe(expected);
  });
});

describe('graduation form', () => {
  it.each([
    [{ sportId: null, beltColor: '', dateAwarded: '' }, { sportId: 'Sport is required', beltColor: 'Belt color is required', dateAwarded: 'Date is required' }],
    [{ sportId: 1, beltColor: '  ', dateAwarded: '2026-01-02' }, { beltColor: 'Belt color is required' }],
    [{ sportId: 1, beltColor: 'Blue', dateAwarded: '2026-01-02' }, {}],
  ])('%o gives %o', (values, errors) => {
    expect(validateGraduationForm({ awardedBy: '', notes: '', ...values })).toEqual(errors);
  });

  it('keeps the picked day whatever the time zone', () => {
    expect(dateInputToIso('2026-03-09')).toBe('2026-03-09T00:00:00.000Z');
    expect(isoToDateInput('2026-03-09T00:00:00Z')).toBe('2026-03-09');
    expect(isoToDateInput(null)).toBe('');
    expect(formatAwardDate('2026-03-09T00:00:00Z', 'en-US')).toBe('Mar 09, 2026');
    expect(formatAwardDate('2026-03-09T00:00:00Z', 'fr-FR')).toBe('09 mars 2026');
  });
});
