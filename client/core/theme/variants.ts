// The twelve colour variants. Each one changes a few tokens of the `default`
// palette; the accent colour itself spreads to the same tokens in every variant.
import { DEFAULT_DARK, DEFAULT_LIGHT, type ThemeTokens } from './tokens';

type Overrides = Partial<ThemeTokens>;

interface VariantDefinition {
  light: string;
  dark: string;
  lightOverrides?: Overrides;
  darkOverrides?: Overrides;
  /** Opacity suffix of `surfaceContainer` in dark mode (15 unless stated). */
  darkContainerAlpha?: string;
}

// Picker order.
export const VARIANT_KEYS = [
  'default',
  'purple',
  'green',
  'orange',
  'pink',
  'black',
  'red',
  'indigo',
  'teal',
  'yellow',
  'cyan',
  'deepBlue',
] as const;

export type VariantKey = (typeof VARIANT_KEYS)[number];
export const DEFAULT_VARIANT: VariantKey = 'deepBlue';

const VARIANTS: Record<VariantKey, VariantDefinition> = {
  default: { light: '#3b82f6', dark: '#3b82f6' },
  purple: {
    light: '#8b5cf6',
    dark: '#a855f7',
    lightOverrides: { surface: '#faf8ff', surfaceContainerOpaque: '#faf8ff', secondary: '#f3f0ff', secondaryForeground: '#5b21b6' },
    darkOverrides: { surfaceContainerOpaque: '#161516', secondary: '#4c1d95' },
  },
  green: {
    light: '#10b981',
    dark: '#34d399',
    lightOverrides: { surface: '#f0fdf4', surfaceContainerOpaque: '#effdf3', secondary: '#dcfce7', secondaryForeground: '#166534' },
    darkOverrides: { surfaceContainerOpaque: '#151615', secondary: '#14532d' },
  },
  orange: {
    light: '#f59e0b',
    dark: '#fbbf24',
    lightOverrides: { surface: '#fffbeb', surfaceContainerOpaque: '#fffbe9', secondary: '#fef3c7', secondaryForeground: '#92400e' },
    darkOverrides: {
      surfaceContainerOpaque: '#161615',
      secondary: '#92400e',
      primaryForeground: '#000000',
      infoForeground: '#000000',
    },
  },
  pink: {
    light: '#ec4899',
    dark: '#f472b6',
    lightOverrides: { surface: '#fdf2f8', surfaceContainerOpaque: '#fdf2f8', secondary: '#fce7f3', secondaryForeground: '#be185d' },
    darkOverrides: { surfaceContainerOpaque: '#161516', secondary: '#9d174d' },
  },
  black: {
    light: '#000000',
    dark: '#ffffff',
    lightOverrides: {
      surface: '#f5f5f5',
      surfaceContainerOpaque: '#f4f4f4',
      text: '#000000',
      textSecondary: '#404040',
      textMuted: '#737373',
      secondary: '#e5e5e5',
      secondaryForeground: '#000000',
      border: '#d4d4d4',
      borderLight: '#e5e5e5',
      skeleton: '#d4d4d4',
      cardForeground: '#000000',
      success: '#16a34a',
      error: '#dc2626',
      warning: '#ca8a04',
      tabIconDefault: '#737373',
    },
    darkOverrides: {
      surfaceContainerOpaque: '#151515',
      textSecondary: '#d4d4d4',
      textMuted: '#a3a3a3',
      primaryForeground: '#000000',
      secondary: '#262626',
      secondaryForeground: '#ffffff',
      border: '#262626',
      borderLight: '#404040',
      skeleton: '#404040',
      success: '#22c55e',
      successForeground: '#000000',
      warning: '#eab308',
      warningForeground: '#000000',
      infoForeground: '#000000',
      tabIconDefault: '#a3a3a3',
    },
  },
  red: {
    light: '#dc2626',
    dark: '#f87171',
    lightOverrides: { surface: '#fef2f2', surfaceContainerOpaque: '#fef1f1', secondary: '#fee2e2', secondaryForeground: '#991b1b', error: '#dc2626' },
    darkOverrides: { surfaceContainerOpaque: '#161515', secondary: '#7f1d1d' },
  },
  indigo: {
    light: '#4f46e5',
    dark: '#6366f1',
    lightOverrides: { surface: '#f8fafc', surfaceContainerOpaque: '#f7f9fc', secondary: '#e0e7ff', secondaryForeground: '#3730a3' },
    darkOverrides: { surfaceContainerOpaque: '#151516', secondary: '#312e81' },
    darkContainerAlpha: '20',
  },
  teal: {
    light: '#0d9488',
    dark: '#2dd4bf',
    lightOverrides: { surface: '#f0fdfa', surfaceContainerOpaque: '#eefdfa', secondary: '#ccfbf1', secondaryForeground: '#134e4a', success: '#0d9488' },
    darkOverrides: { surfaceContainerOpaque: '#151616', secondary: '#115e59' },
  },
  yellow: {
    light: '#eab308',
    dark: '#facc15',
    lightOverrides: {
      surface: '#fefce8',
      surfaceContainerOpaque: '#fefce7',
      secondary: '#fef3c7',
      secondaryForeground: '#a16207',
      warning: '#eab308',
      warningForeground: '#000000',
      primaryForeground: '#000000',
      infoForeground: '#000000',
    },
    darkOverrides: {
      surfaceContainerOpaque: '#161615',
      secondary: '#a16207',
      primaryForeground: '#000000',
      infoForeground: '#000000',
    },
  },
  cyan: {
    light: '#06b6d4',
    dark: '#22d3ee',
    lightOverrides: { surface: '#ecfeff', surfaceContainerOpaque: '#ebfeff', secondary: '#cffafe', secondaryForeground: '#155e75' },
    darkOverrides: { surfaceContainerOpaque: '#151616', secondary: '#164e63' },
  },
  deepBlue: {
    light: '#2872A1',
    dark: '#2872A1',
    lightOverrides: { surface: '#f0f7fb', surfaceContainerOpaque: '#eff6fb', secondary: '#dbeafe', secondaryForeground: '#1e5276' },
    darkOverrides: { secondary: '#1e4a6e' },
  },
};

export function isVariantKey(value: unknown): value is VariantKey {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(VARIANTS, value);
}

/** The accent colour a variant shows in the picker for the given mode. */
export function variantColour(key: VariantKey, dark: boolean): string {
  return dark ? VARIANTS[key].dark : VARIANTS[key].light;
}

/** The full palette of one variant in one mode, before the sidebar override. */
export function variantPalette(key: VariantKey, dark: boolean): ThemeTokens {
  const def = VARIANTS[key];
  const accent = dark ? def.dark : def.light;
  const accentTokens: Partial<ThemeTokens> = dark
    ? {
        surfaceContainer: accent + (def.darkContainerAlpha ?? '15'),
        sidebarActiveBackground: accent + '35',
        sidebarHoverBackground: accent + '25',
      }
    : { surfaceContainer: accent + '0A', sidebarBackground: accent };
  return {
    ...(dark ? DEFAULT_DARK : DEFAULT_LIGHT),
    primary: accent,
    info: accent,
    tint: accent,
    tabIconSelected: accent,
    ...accentTokens,
    ...(dark ? def.darkOverrides : def.lightOverrides),
  };
}
