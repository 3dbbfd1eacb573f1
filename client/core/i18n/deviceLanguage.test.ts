import { describe, expect, it } from 'vitest';
import { getDeviceLanguage, matchDeviceLanguage } from '@/core/i18n/deviceLanguage';

describe('device language matching', () => {
  it.each([
    [['pt-BR', 'fr-FR'], 'pt-BR'],
    [['pt-AO'], 'pt-PT'],
    [['pt'], 'pt-PT'],
    [['sv-SE', 'de-AT'], 'de'],
    [['sv-SE'], 'fr'],
    [[], 'fr'],
    [['en_GB'], 'en'],
    [['PT-br'], 'pt-BR'],
    [['ja-JP', 'en-US'], 'ja'],
    [['zh-Hant-TW', 'nl-BE'], 'nl'],
    [['es-419'], 'es'],
    [['', 'it-CH'], 'it'],
  ])('%j → %s', (locales, expected) => {
    expect(matchDeviceLanguage(locales)).toBe(expected);
  });

  it('falls back to fr when the locale query throws', () => {
    expect(
      getDeviceLanguage(() => {
        throw new Error('no locales');
      }),
    ).toBe('fr');
  });
});
