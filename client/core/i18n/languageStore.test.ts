import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@/core/api/apiClient';
import { appSession } from '@/core/api/session';
import { i18n } from '@/core/i18n/i18n';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';

const KEY = 'veltra-language-storage';
const server = withTestServer();

function systemLocales(locales: string[]) {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(locales);
}

async function hydrate(record: string | null): Promise<void> {
  useLanguageStore.setState({ isHydrated: false });
  window.localStorage.removeItem(KEY);
  if (record !== null) window.localStorage.setItem(KEY, record);
  await useLanguageStore.persist.rehydrate();
}

beforeEach(() => {
  resetClientState();
  useLanguageStore.setState({ preference: 'system', currentLanguage: 'fr' });
});

describe('language store start-up', () => {
  it.each([
    ['no record follows the system', null, ['de-AT'], 'de'],
    ['a saved choice wins over the system', JSON.stringify({ state: { preference: 'ja' }, version: 0 }), ['de-AT'], 'ja'],
    ['a saved system preference follows the system', JSON.stringify({ state: { preference: 'system' }, version: 0 }), ['pt-BR'], 'pt-BR'],
    ['an unknown saved code follows the system', JSON.stringify({ state: { preference: 'xx' }, version: 0 }), ['nl-NL'], 'nl'],
  ])('%s', async (_label, record, locales, expected) => {
    systemLocales(locales);
    await hydrate(record);
    expect(useLanguageStore.getState()).toMatchObject({ currentLanguage: expected, isHydrated: true });
    expect(appSession.language).toBe(expected);
    // The catalogue switches once the language's texts have loaded.
    await vi.waitFor(() => expect(i18n.language).toBe(expected));
  });

  it('a corrupt record gives fr and leaves the service language alone', async () => {
    systemLocales(['ja-JP']);
    appSession.language = 'fr';
    await hydrate('{corrupt');
    expect(useLanguageStore.getState().isHydrated).toBe(true);
    await vi.waitFor(() => expect(i18n.language).toBe('fr'));
    expect(appSession.language).toBe('fr');
  });
});

describe('setLanguagePreference', () => {
  it('sends the chosen language on the next call and survives a restart', async () => {
    systemLocales(['en-US']);
    server.route('GET', '/api/ping', () => ({ body: {} }));

    useLanguageStore.getState().setLanguagePreference('ja');
    await apiClient.get('/api/ping');

    expect(server.requests[0]?.query.get('lang')).toBe('ja');
    await vi.waitFor(() => expect(i18n.language).toBe('ja'));
    expect(i18n.t('common:buttons.ok')).not.toBe('buttons.ok');
    expect(JSON.parse(window.localStorage.getItem(KEY) ?? '{}')).toEqual({ state: { preference: 'ja' }, version: 0 });

    // A restart reads the saved record again.
    useLanguageStore.setState({ currentLanguage: 'fr', isHydrated: false });
    await useLanguageStore.persist.rehydrate();
    expect(useLanguageStore.getState().currentLanguage).toBe('ja');
  });

  it('system follows the operating system', () => {
    systemLocales(['es-MX', 'en-US']);
    useLanguageStore.getState().setLanguagePreference('system');
    expect(useLanguageStore.getState()).toMatchObject({ preference: 'system', currentLanguage: 'es' });
    expect(appSession.language).toBe('es');
  });
});
