import { act, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useProfileStore } from '@/core/stores/profileStore';
import type { PlatformStorage } from '@/core/stores/platformStorage';
import { ThemeProvider, useTheme, useThemeColor } from './ThemeProvider';

function memoryStorage(initial: Record<string, string> = {}): PlatformStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    getItem: async (key) => data[key] ?? null,
    setItem: async (key, value) => {
      data[key] = value;
    },
    removeItem: async (key) => {
      delete data[key];
    },
  };
}

function wrapperWith(storage: PlatformStorage) {
  return ({ children }: { children: ReactNode }) => <ThemeProvider storage={storage}>{children}</ThemeProvider>;
}

describe('ThemeProvider', () => {
  beforeEach(() => useProfileStore.getState().clearProfile());
  afterEach(() => useProfileStore.getState().clearProfile());

  it('ignores an unknown saved mode but keeps the saved variant', async () => {
    const storage = memoryStorage({ '@app_theme_mode': 'sepia', '@app_theme_variant': 'green' });
    const { result } = renderHook(() => useTheme(), { wrapper: wrapperWith(storage) });
    await waitFor(() => expect(result.current.themeVariant).toBe('green'));
    expect(result.current.themeMode).toBe('system');
  });

  it('falls back to deepBlue for a saved variant that no longer exists', async () => {
    const storage = memoryStorage({ '@app_theme_mode': 'light', '@app_theme_variant': 'sunset' });
    const { result } = renderHook(() => useTheme(), { wrapper: wrapperWith(storage) });
    await waitFor(() => expect(result.current.themeMode).toBe('light'));
    expect(result.current.themeVariant).toBe('deepBlue');
    expect(result.current.theme.primary).toBe('#2872A1');
  });

  it('remembers a variant per academy and saves every change at once', async () => {
    const storage = memoryStorage();
    const { result } = renderHook(() => useTheme(), { wrapper: wrapperWith(storage) });
    act(() => useProfileStore.getState().setActiveAcademy(12));
    act(() => result.current.setThemeVariant('green'));
    expect(storage.data['@app_theme_variant']).toBe('green');
    act(() => useProfileStore.getState().setActiveAcademy(15));
    expect(result.current.themeVariant).toBe('green');
    act(() => result.current.setThemeVariant('purple'));
    act(() => useProfileStore.getState().setActiveAcademy(12));
    expect(result.current.themeVariant).toBe('green');
    act(() => useProfileStore.getState().setActiveAcademy(15));
    expect(result.current.themeVariant).toBe('purple');
    expect(useProfileStore.getState().academyThemeVariants).toEqual({ '12': 'green', '15': 'purple' });

    act(() => result.current.setThemeMode('dark'));
    expect(storage.data['@app_theme_mode']).toBe('dark');
    expect(result.current.isDark).toBe(true);
  });

  it('shows black text on a yellow primary in dark mode and publishes CSS variables', async () => {
    const storage = memoryStorage({ '@app_theme_mode': 'dark', '@app_theme_variant': 'yellow' });
    const { result } = renderHook(() => useThemeColor('primaryForeground'), { wrapper: wrapperWith(storage) });
    await waitFor(() => expect(result.current).toBe('#000000'));
    expect(document.documentElement.style.getPropertyValue('--color-primary')).toBe('#facc15');
    expect(document.documentElement.dataset.theme).toBe('dark');
  });

  it('refuses to be used outside the provider', () => {
    function Orphan() {
      useTheme();
      return null;
    }
    const quiet = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Orphan />)).toThrow('useTheme must be used within a ThemeProvider');
    } finally {
      console.error = quiet;
    }
  });
});
