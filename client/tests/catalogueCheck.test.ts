// @vitest-environment node
import { fileURLToPath } from 'node:url';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { NAMESPACES, SUPPORTED_LANGUAGES } from '@/core/i18n/languages';
import {
  flatten,
  hasKeyOrFamily,
  incompletePluralFamilies,
  keysUsedIn,
  literalButtonTexts,
  loadCatalogues,
  missingKeys,
  placeholderMismatches,
  requiredPluralCategories,
  sourceFiles,
} from '@/tests/catalogueCheck';

const clientRoot = fileURLToPath(new URL('..', import.meta.url));
const catalogueRoot = join(clientRoot, 'i18n');
const catalogues = loadCatalogues(catalogueRoot);
const french = catalogues.get('fr') ?? new Map();
const english = catalogues.get('en') ?? new Map();

describe('the checks themselves', () => {
  const fr = flatten('classes', {
    participants: { count_one: '{{count}} élève', count_other: '{{count}} élèves' },
    title: 'Cours de {{name}}',
  });

  it('finds placeholders that differ', () => {
    const en = flatten('classes', { participants: { count_one: '{{n}} student' }, title: 'Class of {{name}}' });
    expect(placeholderMismatches(fr, en)).toEqual(['classes:participants.count_one: {n} instead of {count}']);
  });

  it('finds plural families incomplete for a language', () => {
    const de = flatten('classes', { participants: { count_other: '{{count}} Schüler' } });
    const ja = flatten('classes', { participants: { count_other: '生徒{{count}}人' } });
    expect(incompletePluralFamilies(de, 'de')).toEqual(['classes:participants.count: lacks _one']);
    expect(incompletePluralFamilies(ja, 'ja')).toEqual([]);
  });

  it.each([
    ['fr', ['one', 'other']],
    ['en', ['one', 'other']],
    ['ja', ['other']],
    ['pt-PT', ['one', 'other']],
  ])('plural forms needed in %s', (language, categories) => {
    expect(requiredPluralCategories(language)).toEqual(categories);
  });

  it('reads namespaced keys from code and accepts plural families', () => {
    const code = "t('classes:participants.count', { count }); t(`errors:http.${status}`); t('probe:x'); t(\"classes:title\")";
    expect(keysUsedIn(code, NAMESPACES)).toEqual(['classes:participants.count', 'classes:title']);
    expect(hasKeyOrFamily(fr, 'classes:participants.count')).toBe(true);
    expect(hasKeyOrFamily(fr, 'classes:participants')).toBe(false);
  });
});

describe('catalogues', () => {
  it('are laid out as <language>/<namespace>.json', () => {
    for (const language of readdirSync(catalogueRoot)) {
      expect(SUPPORTED_LANGUAGES as readonly string[]).toContain(language);
      for (const file of readdirSync(join(catalogueRoot, language))) {
        expect(NAMESPACES as readonly string[]).toContain(file.replace(/\.json$/, ''));
      }
    }
  });

  it('hold every key the code uses, in French and English', () => {
    const used = new Map<string, string>();
    for (const file of sourceFiles(clientRoot, ['core', 'features', 'src'])) {
      for (const key of keysUsedIn(file.text, NAMESPACES)) used.set(key, file.path);
    }
    expect(used.size).toBeGreaterThan(0);
    const missing = [...used]
      .flatMap(([key, path]) => [
        hasKeyOrFamily(french, key) ? [] : [`fr ${key} (${path})`],
        hasKeyOrFamily(english, key) ? [] : [`en ${key} (${path})`],
      ])
      .flat();
    expect(missing).toEqual([]);
  });

  it('give every dialog button its text', () => {
    expect(literalButtonTexts("[{ text: 'OK', onPress: close }], [{ text: t('common:buttons.ok') }]")).toEqual(['OK']);
    const literals = sourceFiles(clientRoot, ['core', 'features', 'src']).flatMap((file) =>
      literalButtonTexts(file.text).map((text) => `${file.path}: ${text}`),
    );
    expect(literals).toEqual([]);
  });

  it.each(SUPPORTED_LANGUAGES.filter((language) => language !== 'fr'))('%s keeps the French placeholders', (language) => {
    expect(placeholderMismatches(french, catalogues.get(language) ?? new Map())).toEqual([]);
  });

  it.each(SUPPORTED_LANGUAGES)('%s has complete plural families', (language) => {
    expect(incompletePluralFamilies(catalogues.get(language) ?? new Map(), language)).toEqual([]);
  });

  it('reports the keys missing per language', () => {
    const rows = SUPPORTED_LANGUAGES.map((language) => {
      const flat = catalogues.get(language) ?? new Map();
      // Japanese needs no _one form: those are not missing.
      const missing = missingKeys(french, flat).filter(
        (key) => !(key.endsWith('_one') && !requiredPluralCategories(language).includes('one')),
      );
      return { language, texts: flat.size, missingFromFrench: missing.length };
    });
    console.log(
      `Catalogue: ${french.size} French texts\n` +
        rows.map((row) => `  ${row.language.padEnd(6)} ${row.texts} texts, ${row.missingFromFrench} missing`).join('\n'),
    );
    expect(rows.find((row) => row.language === 'en')?.missingFromFrench).toBe(0);
  });
});
