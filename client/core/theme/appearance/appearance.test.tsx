import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '@/core/i18n/i18n';
import { ColorRow, colorGridColumns } from '@/core/theme/appearance/ColorSheet';
import { ThemeModeRow } from '@/core/theme/appearance/ThemeModeRow';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import type { PlatformStorage } from '@/core/stores/platformStorage';
import { useProfileStore } from '@/core/stores/profileStore';

function memoryStorage(): PlatformStorage & { data: Record<string, string> } {
  const data: Record<string, string> = {};
  return {
    data,
    getItem: async (key) => data[key] ?? null,
    setItem: async (key, value) => void (data[key] = value),
    removeItem: async (key) => void delete data[key],
  };
}

beforeEach(async () => {
  await i18n.changeLanguage('en');
  useProfileStore.getState().clearProfile();
});
afterEach(cleanup);

describe('appearance controls', () => {
  it('cycles the theme mode system → light → dark → system and saves each step', async () => {
    const storage = memoryStorage();
    render(
      <ThemeProvider storage={storage}>
        <ThemeModeRow />
      </ThemeProvider>,
    );
    const label = () => screen.getByTestId('theme-mode-label').textContent;
    expect(label()).toBe('System');
    const seen: Array<string | null> = [];
    for (let step = 0; step < 3; step += 1) {
      await act(async () => fireEvent.click(screen.getByTestId('theme-mode-button')));
      seen.push(label());
      seen.push(storage.data['@app_theme_mode'] ?? null);
    }
    expect(seen).toEqual(['Light', 'light', 'Dark', 'dark', 'System', 'system']);
  });

  it.each([
    [500, 'mobile', 2],
    [1000, 'tablet', 3],
    [1400, 'desktop', 4],
  ] as const)('lays the colour tiles out for %i wide windows', (width, mode, columns) => {
    expect(colorGridColumns(mode)).toBe(columns);
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
    render(
      <ThemeProvider storage={memoryStorage()}>
        <ColorRow />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByTestId('color-row'));
    const grid = document.querySelector<HTMLElement>('.color-grid');
    expect(grid?.style.gridTemplateColumns).toBe(`repeat(${columns}, minmax(0, 1fr))`);
  });

  it('"Choose a color" sets the chosen variant, marks it and closes', async () => {
    const storage = memoryStorage();
    render(
      <ThemeProvider storage={storage}>
        <ColorRow />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByTestId('color-row'));
    expect(screen.getByRole('dialog', { name: 'Choose a color' })).toBeTruthy();
    expect(screen.getByTestId('color-deepBlue').getAttribute('aria-pressed')).toBe('true');
    await act(async () => fireEvent.click(screen.getByTestId('color-green')));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(storage.data['@app_theme_variant']).toBe('green');
    expect(screen.getByTestId('color-row').textContent).toContain('Emerald Green');
    fireEvent.click(screen.getByTestId('color-row'));
    expect(screen.getByTestId('color-green').getAttribute('aria-pressed')).toBe('true');
  });
});
