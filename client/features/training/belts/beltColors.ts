// Belt codes, their colours and their labels. The service's grades win where
// they are cached; the built-in list keeps labels and colours working offline
// and for sports whose grades could not be loaded.
import type { Grade } from '@/features/training/api/types';

/** The built-in belt codes, in rank order. */
export const BUILT_IN_BELTS = [
  'White', 'WhiteYellow', 'GrayWhite', 'Gray', 'GrayBlack', 'YellowWhite', 'Yellow', 'YellowOrange', 'YellowBlack',
  'OrangeWhite', 'Orange', 'OrangeGreen', 'OrangeBlack', 'GreenWhite', 'Green', 'GreenBlue', 'GreenBlack', 'Blue',
  'BlueBrown', 'Purple', 'Brown', 'Black', 'Black1', 'Black2', 'Black3', 'Black4', 'Black5', 'Black6', 'Coral6',
  'Coral7', 'Coral8', 'Red9', 'Red10',
] as const;

export type BuiltInBelt = (typeof BUILT_IN_BELTS)[number];

const RED = '#DC2626';
const BLACK = '#171717';

/** Single colours of the built-in codes. */
export const BELT_COLOR_HEX: Readonly<Record<string, string>> = {
  White: '#FFFFFF',
  GrayWhite: '#D1D5DB',
  Gray: '#9CA3AF',
  GrayBlack: '#6B7280',
  YellowWhite: '#FEF08A',
  Yellow: '#FACC15',
  YellowBlack: '#CA8A04',
  OrangeWhite: '#FDBA74',
  Orange: '#F97316',
  OrangeBlack: '#C2410C',
  GreenWhite: '#86EFAC',
  Green: '#22C55E',
  GreenBlack: '#166534',
  Blue: '#3B82F6',
  Purple: '#A855F7',
  Brown: '#92400E',
  Black: BLACK,
  Black1: BLACK,
  Black2: BLACK,
  Black3: BLACK,
  Black4: BLACK,
  Black5: BLACK,
  Black6: BLACK,
  Coral6: RED,
  Coral7: RED,
  Coral8: RED,
  Red: RED,
  Red9: RED,
  Red10: RED,
};

/** Two-tone built-in codes: primary, then secondary. */
export const TWO_TONE_BELTS: Readonly<Record<string, readonly [string, string]>> = {
  WhiteYellow: ['#FFFFFF', '#FACC15'],
  YellowOrange: ['#FACC15', '#F97316'],
  OrangeGreen: ['#F97316', '#22C55E'],
  GreenBlue: ['#22C55E', '#3B82F6'],
  BlueBrown: ['#3B82F6', '#92400E'],
  GrayWhite: ['#9CA3AF', '#FFFFFF'],
  GrayBlack: ['#9CA3AF', BLACK],
  YellowWhite: ['#FACC15', '#FFFFFF'],
  YellowBlack: ['#FACC15', BLACK],
  OrangeWhite: ['#F97316', '#FFFFFF'],
  OrangeBlack: ['#F97316', BLACK],
  GreenWhite: ['#22C55E', '#FFFFFF'],
  GreenBlack: ['#22C55E', BLACK],
  Coral6: [RED, '#FFFFFF'],
  Coral7: [RED, BLACK],
  Coral8: [RED, '#FFFFFF'],
};

/** Catalogue keys of the built-in labels; literal so the catalogue check sees them. */
export const BELT_LABEL_KEYS: Readonly<Record<BuiltInBelt, string>> = {
  White: 'common:beltColors.White',
  WhiteYellow: 'common:beltColors.WhiteYellow',
  GrayWhite: 'common:beltColors.GrayWhite',
  Gray: 'common:beltColors.Gray',
  GrayBlack: 'common:beltColors.GrayBlack',
  YellowWhite: 'common:beltColors.YellowWhite',
  Yellow: 'common:beltColors.Yellow',
  YellowOrange: 'common:beltColors.YellowOrange',
  YellowBlack: 'common:beltColors.YellowBlack',
  OrangeWhite: 'common:beltColors.OrangeWhite',
  Orange: 'common:beltColors.Orange',
  OrangeGreen: 'common:beltColors.OrangeGreen',
  OrangeBlack: 'common:beltColors.OrangeBlack',
  GreenWhite: 'common:beltColors.GreenWhite',
  Green: 'common:beltColors.Green',
  GreenBlue: 'common:beltColors.GreenBlue',
  GreenBlack: 'common:beltColors.GreenBlack',
  Blue: 'common:beltColors.Blue',
  BlueBrown: 'common:beltColors.BlueBrown',
  Purple: 'common:beltColors.Purple',
  Brown: 'common:beltColors.Brown',
  Black: 'common:beltColors.Black',
  Black1: 'common:beltColors.Black1',
  Black2: 'common:beltColors.Black2',
  Black3: 'common:beltColors.Black3',
  Black4: 'common:beltColors.Black4',
  Black5: 'common:beltColors.Black5',
  Black6: 'common:beltColors.Black6',
  Coral6: 'common:beltColors.Coral6',
  Coral7: 'common:beltColors.Coral7',
  Coral8: 'common:beltColors.Coral8',
  Red9: 'common:beltColors.Red9',
  Red10: 'common:beltColors.Red10',
};

export function isBuiltInBelt(code: string): code is BuiltInBelt {
  return (BUILT_IN_BELTS as readonly string[]).includes(code);
}

export interface BeltDisplayColors {
  primary: string;
  /** Present for a two-tone belt. */
  secondary?: string;
}

/**
 * Colours to draw a belt with. Cached grades (any sport) win; then the
 * built-in pair or single colour; an unknown code is used as a colour itself.
 */
export function getBeltColorsForDisplay(code: string, grades: readonly Grade[] = []): BeltDisplayColors {
  const grade = grades.find((candidate) => candidate.code === code);
  if (grade?.primaryColor) {
    return grade.secondaryColor ? { primary: grade.primaryColor, secondary: grade.secondaryColor } : { primary: grade.primaryColor };
  }
  const pair = TWO_TONE_BELTS[code];
  if (pair) return { primary: pair[0], secondary: pair[1] };
  return { primary: BELT_COLOR_HEX[code] ?? code };
}

/**
 * The label of a belt code: the first cached grade with that code (in the
 * current language), else the built-in label, else the code itself.
 */
export function getBeltColorLabel(code: string, grades: readonly Grade[], translate: (key: string) => string): string {
  const grade = grades.find((candidate) => candidate.code === code);
  if (grade?.name) return grade.name;
  if (isBuiltInBelt(code)) return translate(BELT_LABEL_KEYS[code]);
  return code;
}

/** A belt that almost disappears on the light background. */
export function isWhitishBelt(code: string): boolean {
  return code.includes('White') || code === 'Coral8';
}

/** A belt that almost disappears on the dark background. */
export function isBlackishBelt(code: string): boolean {
  return code.includes('Black') || code === 'Coral7';
}

/** Degrees shown as bars under a black belt avatar: Black1 to Black6. */
export function blackBeltDegrees(code: string): number {
  if (code.length !== 6 || !code.startsWith('Black')) return 0;
  const degree = Number(code.slice(5));
  return Number.isInteger(degree) ? degree : 0;
}

const SPORT_COLORS: Readonly<Record<string, string>> = {
  mma: '#E53935',
  judo: '#1E88E5',
  jjb: '#8E24AA',
  grappling: '#00897B',
};
export const DEFAULT_SPORT_COLOR = '#64748B';

export function getSportColor(slug: string | null | undefined): string {
  return SPORT_COLORS[(slug ?? '').toLowerCase()] ?? DEFAULT_SPORT_COLOR;
}
