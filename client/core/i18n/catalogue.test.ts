import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { loadCatalogue } from '@/core/i18n/catalogue';
import { SUPPORTED_LANGUAGES } from '@/core/i18n/languages';

/** A fresh catalogue instance, as at start-up: no language chosen yet. */
async function freshI18n() {
  vi.resetModules();
  return import('@/core/i18n/i18n');
}

const loadedLanguages = (i18n: { hasResourceBundle: (language: string, namespace: string) => boolean }) =>
  SUPPORTED_LANGUAGES.filter((language) => i18n.hasResourceBundle(language, 'common'));

describe('catalogue loading', () => {
  it('loads nothing before the first switch, then only the chosen language, and another on switching', async () => {
    const { i18n, changeCatalogueLanguage, translate } = await freshI18n();
    expect(loadedLanguages(i18n)).toEqual([]);

    await changeCatalogueLanguage('ja');
    expect(loadedLanguages(i18n)).toEqual(['ja']);
    expect(translate('auth:login.title')).not.toBe('login.title');

    await changeCatalogueLanguage('en');
    expect(loadedLanguages(i18n)).toEqual(['en', 'ja']);
    expect(translate('classes:participants.count', { count: 2 })).toBe('2 students');
  });

  it('reports the catalogue ready only once the first language has loaded', async () => {
    const { changeCatalogueLanguage, useCatalogueReady } = await freshI18n();
    const { result } = renderHook(() => useCatalogueReady());
    expect(result.current).toBe(false);
    const switching = changeCatalogueLanguage('de');
    expect(result.current).toBe(false);
    await act(() => switching);
    expect(result.current).toBe(true);
  });

  it.each([
    ['an unknown namespace', 'fr', 'nothing'],
    ['an unsupported language', 'sv', 'common'],
  ])('gives empty texts for %s', async (_case, language, namespace) => {
    expect(await loadCatalogue(language, namespace)).toEqual({});
  });
});
