// The translation catalogues, one file per language and namespace under
// client/i18n/. They are part of the build (never downloaded from a service),
// but each language is its own chunk, read only when that language is chosen.
import type { BackendModule } from 'i18next';
import { isSupportedLanguage, NAMESPACES, type Namespace } from '@/core/i18n/languages';

export type CatalogueTree = { [key: string]: string | CatalogueTree | unknown[] };

const files = import.meta.glob<CatalogueTree>('../../i18n/*/*.json', { import: 'default' });

function fileOf(language: string, namespace: string): (() => Promise<CatalogueTree>) | undefined {
  return files[`../../i18n/${language}/${namespace}.json`];
}

/**
 * The texts of one namespace in one language; a namespace the language has no
 * file for is empty, so its keys show as themselves like any missing text.
 */
export async function loadCatalogue(language: string, namespace: string): Promise<CatalogueTree> {
  if (!isSupportedLanguage(language) || !(NAMESPACES as readonly string[]).includes(namespace as Namespace)) return {};
  const load = fileOf(language, namespace);
  return load ? load() : {};
}

/** Hands i18next the namespaces of a language when it switches to it. */
export const catalogueBackend: BackendModule = {
  type: 'backend',
  init() {},
  read(language, namespace, done) {
    loadCatalogue(language, namespace).then(
      (tree) => done(null, tree),
      (error: unknown) => done(error instanceof Error ? error : new Error(String(error)), false),
    );
  },
};
