import { describe, expect, it } from 'vitest';
import type { Grade } from '@/features/training/api/types';
import {
  BUILT_IN_BELTS,
  blackBeltDegrees,
  getBeltColorLabel,
  getBeltColorsForDisplay,
  getSportColor,
  isBlackishBelt,
  isWhitishBelt,
} from '@/features/training/belts/beltColors';

const grade = (fields: Partial<Grade>): Grade => ({
  id: 1,
  code: 'Blue',
  name: 'Faixa azul',
  primaryColor: '#1D4ED8',
  sortOrder: 5,
  isChildGrade: false,
  ...fields,
});

const fakeTranslate = (key: string) => `T(${key})`;

describe('belt colours', () => {
  it.each([
    ['White', { primary: '#FFFFFF' }],
    ['Blue', { primary: '#3B82F6' }],
    ['Black4', { primary: '#171717' }],
    ['Red10', { primary: '#DC2626' }],
    // Two-tone codes give their pair, not their single colour.
    ['GrayWhite', { primary: '#9CA3AF', secondary: '#FFFFFF' }],
    ['Coral7', { primary: '#DC2626', secondary: '#171717' }],
    ['WhiteYellow', { primary: '#FFFFFF', secondary: '#FACC15' }],
    // Unknown codes are drawn in the code used as a colour.
    ['#123456', { primary: '#123456' }],
    ['teal', { primary: 'teal' }],
  ])('%s is drawn as %o', (code, expected) => {
    expect(getBeltColorsForDisplay(code)).toEqual(expected);
  });

  it('prefers a loaded grade with the same code', () => {
    expect(getBeltColorsForDisplay('Blue', [grade({})])).toEqual({ primary: '#1D4ED8' });
    expect(getBeltColorsForDisplay('GrayWhite', [grade({ code: 'GrayWhite', primaryColor: '#111', secondaryColor: '#222' })])).toEqual({
      primary: '#111',
      secondary: '#222',
    });
    expect(getBeltColorsForDisplay('Purple', [grade({})])).toEqual({ primary: '#A855F7' });
  });

  it('has a colour for every built-in code', () => {
    for (const code of BUILT_IN_BELTS) {
      expect(getBeltColorsForDisplay(code).primary).toMatch(/^#[0-9A-F]{6}$/);
    }
    expect(BUILT_IN_BELTS).toHaveLength(33);
  });
});

describe('belt labels', () => {
  it.each([
    ['a cached grade name wins', 'Blue', [grade({})], 'Faixa azul'],
    ['a built-in code takes its catalogue label', 'Purple', [grade({})], 'T(common:beltColors.Purple)'],
    ['a built-in code without grades', 'Black3', [], 'T(common:beltColors.Black3)'],
    ['an unknown code is shown as is', 'Kyu5', [], 'Kyu5'],
    ['an unknown code known to a grade', 'Kyu5', [grade({ code: 'Kyu5', name: '5e kyu' })], '5e kyu'],
  ])('%s', (_case, code, grades, expected) => {
    expect(getBeltColorLabel(code, grades, fakeTranslate)).toBe(expected);
  });
});

describe('belt halo and degrees', () => {
  it.each([
    ['White', true, false],
    ['GrayWhite', true, false],
    ['Coral8', true, false],
    ['Coral7', false, true],
    ['Black', false, true],
    ['GreenBlack', false, true],
    ['Blue', false, false],
  ])('%s: whitish %s, blackish %s', (code, whitish, blackish) => {
    expect(isWhitishBelt(code)).toBe(whitish);
    expect(isBlackishBelt(code)).toBe(blackish);
  });

  it.each([
    ['Black', 0],
    ['Black1', 1],
    ['Black6', 6],
    ['BlackX', 0],
    ['Black10', 0],
    ['Brown', 0],
  ])('%s has %i degree bars', (code, degrees) => {
    expect(blackBeltDegrees(code)).toBe(degrees);
  });
});

describe('sport colours', () => {
  it.each([
    ['mma', '#E53935'],
    ['JUDO', '#1E88E5'],
    ['jjb', '#8E24AA'],
    ['grappling', '#00897B'],
    ['boxing', '#64748B'],
    [undefined, '#64748B'],
  ])('%s is %s', (slug, colour) => {
    expect(getSportColor(slug)).toBe(colour);
  });
});
