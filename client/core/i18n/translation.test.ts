import { afterAll, describe, expect, it } from 'vitest';
import { changeCatalogueLanguage, i18n, translate } from '@/core/i18n/i18n';
import { SUPPORTED_LANGUAGES, type LanguageCode } from '@/core/i18n/languages';

afterAll(() => changeCatalogueLanguage('fr'));

async function inLanguage<T>(language: LanguageCode, read: () => T): Promise<T> {
  await changeCatalogueLanguage(language);
  return read();
}

describe('plural forms', () => {
  // count → expected text, per language: the suffix follows each language's own rules.
  it.each([
    ['en', 0, '0 students'],
    ['en', 1, '1 student'],
    ['en', 2, '2 students'],
    ['fr', 0, '0 élève'],
    ['fr', 1, '1 élève'],
    ['fr', 2, '2 élèves'],
    ['ja', 1, '生徒1人'],
    ['ja', 3, '生徒3人'],
    ['de', 1, '1 Schüler'],
    ['es', 0, '0 alumnos'],
    ['pt-BR', 0, '0 aluno'],
    ['pt-PT', 0, '0 alunos'],
    ['nl', 1, '1 leerling'],
    ['it', 2, '2 allievi'],
  ] as const)('%s with count %i → %s', async (language, count, text) => {
    expect(await inLanguage(language, () => translate('classes:participants.count', { count }))).toBe(text);
  });

  it.each(SUPPORTED_LANGUAGES)('the zero form wins for 0 in %s', async (language) => {
    const [zero, one] = await inLanguage(language, () => [
      translate('owner:productSelector.count', { count: 0 }),
      translate('owner:productSelector.count', { count: 1 }),
    ]);
    expect(zero).not.toContain('0');
    expect(one).toContain('1');
  });
});

describe('lookup', () => {
  it('replaces placeholders without escaping', async () => {
    const text = await inLanguage('en', () =>
      translate('profile:transferAccountModal.description', { name: '<b>Ana & Léo</b>' }),
    );
    expect(text).toBe(
      'Enter an email address for <b>Ana & Léo</b>. They will receive a link to create their password and access the app.',
    );
  });

  it('shows the key of a text the current language lacks, never another language', async () => {
    // A probe namespace of its own, so no real catalogue is touched.
    i18n.addResource('fr', 'probe', 'onlyHere', 'Seulement en français');
    i18n.addResource('en', 'probe', 'onlyHere', 'Also in English');
    try {
      expect(await inLanguage('es', () => translate('probe:onlyHere'))).toBe('onlyHere');
      expect(await inLanguage('fr', () => translate('probe:onlyHere'))).toBe('Seulement en français');
    } finally {
      i18n.removeResourceBundle('fr', 'probe');
      i18n.removeResourceBundle('en', 'probe');
    }
  });

  it('uses common as the default namespace', async () => {
    expect(await inLanguage('en', () => translate('buttons.later'))).toBe('Later');
  });
});
