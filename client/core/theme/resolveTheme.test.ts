import { describe, expect, it } from 'vitest';
import {
  cssVariableName,
  nextThemeMode,
  parseThemeMode,
  resolveEffectiveVariant,
  resolveIsDark,
  resolveTokens,
} from './resolveTheme';
import { TOKEN_NAMES } from './tokens';
import { VARIANT_KEYS, variantPalette } from './variants';

describe('saved theme mode', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['sepia', null],
    ['', null],
    [null, null],
    ['Dark', null],
  ])('%s reads as %s', (saved, expected) => {
    expect(parseThemeMode(saved)).toBe(expected);
  });

  it('cycles system → light → dark → system', () => {
    expect(nextThemeMode('system')).toBe('light');
    expect(nextThemeMode('light')).toBe('dark');
    expect(nextThemeMode('dark')).toBe('system');
  });

  it.each([
    ['system', true, true],
    ['system', false, false],
    ['dark', false, true],
    ['light', true, false],
  ] as const)('mode %s with system dark=%s is dark=%s', (mode, systemDark, expected) => {
    expect(resolveIsDark(mode, systemDark)).toBe(expected);
  });
});

describe('effective variant', () => {
  it('follows the per-academy memory and falls back to the chosen variant', () => {
    const remembered = { '12': 'green' };
    expect(resolveEffectiveVariant('green', 12, remembered)).toBe('green');
    expect(resolveEffectiveVariant('purple', 15, remembered)).toBe('purple');
    expect(resolveEffectiveVariant('purple', 12, remembered)).toBe('green');
    expect(resolveEffectiveVariant('purple', null, remembered)).toBe('purple');
  });

  it('falls back to deepBlue for keys that no longer exist', () => {
    expect(resolveEffectiveVariant('sunset', null, {})).toBe('deepBlue');
    expect(resolveEffectiveVariant('green', 3, { '3': 'sunset' })).toBe('deepBlue');
    expect(resolveTokens('sunset', false).primary).toBe('#2872A1');
  });
});

describe('token sets', () => {
  it('every variant defines every token as a hex colour in both modes', () => {
    for (const key of VARIANT_KEYS) {
      for (const dark of [false, true]) {
        const tokens = resolveTokens(key, dark);
        for (const name of TOKEN_NAMES) {
          expect(tokens[name], `${key} ${dark ? 'dark' : 'light'} ${name}`).toMatch(
            /^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/,
          );
        }
      }
    }
  });

  it('spreads the accent colour and tints the containers', () => {
    const light = variantPalette('purple', false);
    expect([light.primary, light.info, light.tint, light.tabIconSelected]).toEqual(Array(4).fill('#8b5cf6'));
    expect(light.surfaceContainer).toBe('#8b5cf60A');
    expect(light.sidebarBackground).toBe('#8b5cf6');
    const dark = variantPalette('purple', true);
    expect(dark.primary).toBe('#a855f7');
    expect(dark.surfaceContainer).toBe('#a855f715');
    expect(dark.sidebarActiveBackground).toBe('#a855f735');
    expect(dark.sidebarHoverBackground).toBe('#a855f725');
    expect(variantPalette('indigo', true).surfaceContainer).toBe('#6366f120');
  });

  it('keeps black text on yellow and amber primaries where the colour is light', () => {
    expect(resolveTokens('yellow', true).primaryForeground).toBe('#000000');
    expect(resolveTokens('yellow', false).primaryForeground).toBe('#000000');
    expect(resolveTokens('orange', true).primaryForeground).toBe('#000000');
    expect(resolveTokens('orange', false).primaryForeground).toBe('#ffffff');
    expect(resolveTokens('black', true).successForeground).toBe('#000000');
  });

  it('always draws the sidebar with the fixed dark set', () => {
    for (const dark of [false, true]) {
      const tokens = resolveTokens('pink', dark);
      expect(tokens.sidebarBackground).toBe('#0f172a');
      expect(tokens.sidebarText).toBe('#f8fafc');
      expect(tokens.sidebarTextSecondary).toBe('#94a3b8');
    }
  });

  it('names CSS variables after the tokens', () => {
    expect(cssVariableName('primaryForeground')).toBe('--color-primary-foreground');
    expect(cssVariableName('background')).toBe('--color-background');
  });
});
