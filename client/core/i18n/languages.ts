export const SUPPORTED_LANGUAGES = ['fr', 'en', 'es', 'de', 'it', 'ja', 'nl', 'pt-PT', 'pt-BR'] as const;

export type LanguageCode = (typeof SUPPORTED_LANGUAGES)[number];

export const DEFAULT_LANGUAGE: LanguageCode = 'fr';

/** Catalogue namespaces; `common` is the default one. */
export const NAMESPACES = [
  'common',
  'auth',
  'validation',
  'academy',
  'profile',
  'classes',
  'feed',
  'owner',
  'admin',
  'materials',
  'payments',
  'navigation',
  'errors',
  'stats',
  'stages',
  'onboarding',
  'merchandising',
  'commandPalette',
] as const;

export type Namespace = (typeof NAMESPACES)[number];

export function isSupportedLanguage(code: string): code is LanguageCode {
  return (SUPPORTED_LANGUAGES as readonly string[]).includes(code);
}
