// Pure rules that turn the saved choices into the token set on screen.
import { FIXED_SIDEBAR_TOKENS, SIDEBAR_FOLLOWS_VARIANT, type ThemeTokens } from './tokens';
import { DEFAULT_VARIANT, isVariantKey, variantPalette, type VariantKey } from './variants';

export type ThemeMode = 'light' | 'dark' | 'system';
export const DEFAULT_THEME_MODE: ThemeMode = 'system';

export function parseThemeMode(saved: string | null | undefined): ThemeMode | null {
  return saved === 'light' || saved === 'dark' || saved === 'system' ? saved : null;
}

/** The mode after pressing the theme row's button: system → light → dark → system. */
export function nextThemeMode(mode: ThemeMode): ThemeMode {
  return mode === 'system' ? 'light' : mode === 'light' ? 'dark' : 'system';
}

export function resolveIsDark(mode: ThemeMode, systemPrefersDark: boolean): boolean {
  return mode === 'system' ? systemPrefersDark : mode === 'dark';
}

/**
 * The variant in effect: the active academy's remembered variant when it has
 * one, else the user's chosen variant. Unknown keys (say, from an older
 * version) fall back to the default variant.
 */
export function resolveEffectiveVariant(
  chosen: string,
  activeAcademyId: number | string | null | undefined,
  academyThemeVariants: Record<string, string> | undefined,
): VariantKey {
  const perAcademy =
    activeAcademyId != null && academyThemeVariants
      ? academyThemeVariants[String(activeAcademyId)]
      : undefined;
  const key = perAcademy ?? chosen;
  return isVariantKey(key) ? key : DEFAULT_VARIANT;
}

export function resolveTokens(variant: string, dark: boolean): ThemeTokens {
  const palette = variantPalette(isVariantKey(variant) ? variant : DEFAULT_VARIANT, dark);
  return SIDEBAR_FOLLOWS_VARIANT ? palette : { ...palette, ...FIXED_SIDEBAR_TOKENS };
}

/** CSS custom property name of a token: `primaryForeground` → `--color-primary-foreground`. */
export function cssVariableName(token: string): string {
  return '--color-' + token.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}
