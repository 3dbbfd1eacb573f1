import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';

/** Flat view of one language: "namespace:dotted.path" → text. */
export type FlatCatalogue = Map<string, string>;

const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const PLACEHOLDER = /\{\{\s*([A-Za-z0-9_]+)\s*\}\}/g;

export function flatten(namespace: string, tree: unknown, prefix = '', into: FlatCatalogue = new Map()): FlatCatalogue {
  if (typeof tree !== 'object' || tree === null || Array.isArray(tree)) return into;
  for (const [name, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') into.set(`${namespace}:${path}`, value);
    else if (Array.isArray(value)) into.set(`${namespace}:${path}`, JSON.stringify(value));
    else flatten(namespace, value, path, into);
  }
  return into;
}

export function placeholdersOf(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((match) => match[1] ?? ''))].sort();
}

export function pluralBase(key: string): { base: string; category: string } | undefined {
  const match = PLURAL_SUFFIX.exec(key);
  if (!match) return undefined;
  return { base: key.slice(0, match.index), category: match[1] ?? '' };
}

/**
 * The categories a language's rules give to whole numbers a screen may show.
 * (`many` in French, Spanish, Italian and Portuguese applies only to millions.)
 */
export function requiredPluralCategories(language: string): string[] {
  const rules = new Intl.PluralRules(language);
  const categories = new Set<string>();
  for (let n = 0; n <= 1000; n += 1) categories.add(rules.select(n));
  return [...categories].sort();
}

export function hasKeyOrFamily(catalogue: FlatCatalogue, key: string): boolean {
  if (catalogue.has(key)) return true;
  return ['one', 'other', 'zero'].some((category) => catalogue.has(`${key}_${category}`));
}

/** Keys whose placeholders differ from the reference language's. */
export function placeholderMismatches(reference: FlatCatalogue, other: FlatCatalogue): string[] {
  const problems: string[] = [];
  for (const [key, text] of other) {
    const referenceText = reference.get(key);
    if (referenceText === undefined) continue;
    const expected = placeholdersOf(referenceText).join(',');
    const actual = placeholdersOf(text).join(',');
    if (expected !== actual) problems.push(`${key}: {${actual}} instead of {${expected}}`);
  }
  return problems;
}

/** Plural families lacking a form that the language's rules need. */
export function incompletePluralFamilies(catalogue: FlatCatalogue, language: string): string[] {
  const families = new Map<string, Set<string>>();
  for (const key of catalogue.keys()) {
    const plural = pluralBase(key);
    if (!plural) continue;
    const forms = families.get(plural.base) ?? new Set<string>();
    forms.add(plural.category);
    families.set(plural.base, forms);
  }
  const required = requiredPluralCategories(language);
  const problems: string[] = [];
  for (const [base, forms] of families) {
    const missing = required.filter((category) => !forms.has(category));
    if (missing.length > 0) problems.push(`${base}: lacks ${missing.map((c) => `_${c}`).join(', ')}`);
  }
  return problems;
}

export function missingKeys(reference: FlatCatalogue, other: FlatCatalogue): string[] {
  return [...reference.keys()].filter((key) => !other.has(key));
}

/** Every `'namespace:key'` string literal in the given source text. */
export function keysUsedIn(source: string, namespaces: readonly string[]): string[] {
  const pattern = new RegExp(`['"\`](${namespaces.join('|')}):([A-Za-z0-9_.-]+)['"\`]`, 'g');
  return [...source.matchAll(pattern)].map((match) => `${match[1]}:${match[2]}`);
}

/** Dialog buttons written as a literal (`{ text: 'OK' }`) instead of a catalogue text. */
export function literalButtonTexts(source: string): string[] {
  return [...source.matchAll(/\{\s*text:\s*(['"`])(.*?)\1/g)].map((match) => match[2] ?? '');
}

export function loadCatalogues(root: string): Map<string, FlatCatalogue> {
  const catalogues = new Map<string, FlatCatalogue>();
  for (const language of readdirSync(root)) {
    const directory = join(root, language);
    if (!statSync(directory).isDirectory()) continue;
    const flat: FlatCatalogue = new Map();
    for (const file of readdirSync(directory)) {
      if (!file.endsWith('.json')) continue;
      flatten(file.slice(0, -'.json'.length), JSON.parse(readFileSync(join(directory, file), 'utf8')), '', flat);
    }
    catalogues.set(language, flat);
  }
  return catalogues;
}

/** Source files (not tests) under the given directories, relative to `base`. */
export function sourceFiles(base: string, directories: string[]): Array<{ path: string; text: string }> {
  const files: Array<{ path: string; text: string }> = [];
  const walk = (directory: string) => {
    let entries: string[];
    try {
      entries = readdirSync(directory);
    } catch {
      return;
    }
    for (const entry of entries) {
      if (entry === 'node_modules' || entry === 'dist') continue;
      const path = join(directory, entry);
      if (statSync(path).isDirectory()) walk(path);
      else if (/\.(ts|tsx)$/.test(entry) && !/\.test\.tsx?$/.test(entry)) {
        files.push({ path: relative(base, path), text: readFileSync(path, 'utf8') });
      }
    }
  };
  for (const directory of directories) walk(join(base, directory));
  return files;
}
