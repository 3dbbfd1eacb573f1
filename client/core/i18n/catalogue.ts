import type { LanguageCode, Namespace } from '@/core/i18n/languages';
import { SUPPORTED_LANGUAGES, NAMESPACES } from '@/core/i18n/languages';

export type CatalogueTree = { [key: string]: string | CatalogueTree | unknown[] };
export type Catalogue = Record<LanguageCode, Partial<Record<Namespace, CatalogueTree>>>;

// Compiled into the bundle: the client never downloads texts at run time.
const files = import.meta.glob<CatalogueTree>('../../i18n/*/*.json', { eager: true, import: 'default' });

function buildCatalogue(): Catalogue {
  const catalogue = Object.fromEntries(SUPPORTED_LANGUAGES.map((lang) => [lang, {}])) as Catalogue;
  for (const [path, tree] of Object.entries(files)) {
    const match = /\/i18n\/([^/]+)\/([^/]+)\.json$/.exec(path);
    if (!match) continue;
    const [, lang, ns] = match;
    if (!lang || !ns) continue;
    if (!(SUPPORTED_LANGUAGES as readonly string[]).includes(lang)) continue;
    if (!(NAMESPACES as readonly string[]).includes(ns)) continue;
    catalogue[lang as LanguageCode][ns as Namespace] = tree;
  }
  return catalogue;
}

export const catalogue: Catalogue = buildCatalogue();
