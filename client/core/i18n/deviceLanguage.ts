import { DEFAULT_LANGUAGE, SUPPORTED_LANGUAGES, type LanguageCode } from '@/core/i18n/languages';

// Languages we know under another code.
const LANGUAGE_ALIASES: Record<string, LanguageCode> = { pt: 'pt-PT' };

function supportedMatch(candidate: string): LanguageCode | undefined {
  const lower = candidate.toLowerCase();
  return SUPPORTED_LANGUAGES.find((code) => code.toLowerCase() === lower);
}

/** First supported language among the given locales, in order; `fr` when none matches. */
export function matchDeviceLanguage(locales: readonly string[]): LanguageCode {
  for (const raw of locales) {
    if (typeof raw !== 'string' || raw === '') continue;
    const tag = raw.replace(/_/g, '-');
    const language = tag.split('-')[0]?.toLowerCase() ?? '';
    const match = supportedMatch(tag) ?? supportedMatch(language) ?? LANGUAGE_ALIASES[language];
    if (match) return match;
  }
  return DEFAULT_LANGUAGE;
}

/** The operating system's preferred locales, as the web view reports them. */
export function getPreferredLocales(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  if (Array.isArray(navigator.languages) && navigator.languages.length > 0) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

export function getDeviceLanguage(readLocales: () => readonly string[] = getPreferredLocales): LanguageCode {
  try {
    return matchDeviceLanguage(readLocales());
  } catch {
    return DEFAULT_LANGUAGE;
  }
}
