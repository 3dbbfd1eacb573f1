// The theme context: loads the saved mode and variant, follows the system's
// colour scheme and the active academy, and publishes the tokens both through
// React and as CSS custom properties on the document root.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { PLAIN_STORAGE_KEYS, platformStorage, type PlatformStorage } from '@/core/stores/platformStorage';
import { useProfileStore } from '@/core/stores/profileStore';
import {
  DEFAULT_THEME_MODE,
  cssVariableName,
  parseThemeMode,
  resolveEffectiveVariant,
  resolveIsDark,
  resolveTokens,
  type ThemeMode,
} from './resolveTheme';
import type { ThemeTokens, TokenName } from './tokens';
import { DEFAULT_VARIANT, type VariantKey } from './variants';

export interface ThemeContextValue {
  theme: ThemeTokens;
  themeMode: ThemeMode;
  setThemeMode: (mode: ThemeMode) => void;
  themeVariant: VariantKey;
  setThemeVariant: (variant: VariantKey) => void;
  isDark: boolean;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

const DARK_QUERY = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia(DARK_QUERY).matches
    : false;
}

function useSystemPrefersDark(): boolean {
  const [dark, setDark] = useState(systemPrefersDark);
  useEffect(() => {
    if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(DARK_QUERY);
    const onChange = () => setDark(query.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return dark;
}

export function applyTokensToDocument(tokens: ThemeTokens, dark: boolean, root: HTMLElement = document.documentElement) {
  for (const [name, value] of Object.entries(tokens)) root.style.setProperty(cssVariableName(name), value);
  root.style.setProperty('color-scheme', dark ? 'dark' : 'light');
  root.dataset.theme = dark ? 'dark' : 'light';
}

interface ThemeProviderProps {
  children: ReactNode;
  storage?: PlatformStorage;
}

export function ThemeProvider({ children, storage = platformStorage }: ThemeProviderProps) {
  const [themeMode, setMode] = useState<ThemeMode>(DEFAULT_THEME_MODE);
  const [chosenVariant, setChosenVariant] = useState<string>(DEFAULT_VARIANT);
  const systemDark = useSystemPrefersDark();
  const activeAcademyId = useProfileStore((state) => state.activeAcademyId);
  const academyThemeVariants = useProfileStore((state) => state.academyThemeVariants);

  useEffect(() => {
    let cancelled = false;
    Promise.all([
      storage.getItem(PLAIN_STORAGE_KEYS.themeMode),
      storage.getItem(PLAIN_STORAGE_KEYS.themeVariant),
    ])
      .then(([savedMode, savedVariant]) => {
        if (cancelled) return;
        const mode = parseThemeMode(savedMode);
        if (mode) setMode(mode);
        if (savedVariant) setChosenVariant(savedVariant);
      })
      .catch(() => {
        // Defaults stay.
      });
    return () => {
      cancelled = true;
    };
  }, [storage]);

  const setThemeMode = useCallback(
    (mode: ThemeMode) => {
      setMode(mode);
      void storage.setItem(PLAIN_STORAGE_KEYS.themeMode, mode);
    },
    [storage],
  );

  const setThemeVariant = useCallback(
    (variant: VariantKey) => {
      setChosenVariant(variant);
      void storage.setItem(PLAIN_STORAGE_KEYS.themeVariant, variant);
      const academyId = useProfileStore.getState().activeAcademyId;
      if (academyId !== null) useProfileStore.getState().setAcademyThemeVariant(academyId, variant);
    },
    [storage],
  );

  const isDark = resolveIsDark(themeMode, systemDark);
  const themeVariant = resolveEffectiveVariant(chosenVariant, activeAcademyId, academyThemeVariants);
  const theme = useMemo(() => resolveTokens(themeVariant, isDark), [themeVariant, isDark]);

  useEffect(() => {
    if (typeof document !== 'undefined') applyTokensToDocument(theme, isDark);
  }, [theme, isDark]);

  const value = useMemo(
    () => ({ theme, themeMode, setThemeMode, themeVariant, setThemeVariant, isDark }),
    [theme, themeMode, setThemeMode, themeVariant, setThemeVariant, isDark],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const context = useContext(ThemeContext);
  if (!context) throw new Error('useTheme must be used within a ThemeProvider');
  return context;
}

export function useThemeColor(token: TokenName): string {
  return useTheme().theme[token];
}
