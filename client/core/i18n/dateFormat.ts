import { i18n } from '@/core/i18n/i18n';
import { getPreferredLocales } from '@/core/i18n/deviceLanguage';

const DATE_LOCALES: Record<string, string> = {
  fr: 'fr-FR',
  en: 'en-US',
  ja: 'ja-JP',
  de: 'de-DE',
  es: 'es-ES',
  it: 'it-IT',
  nl: 'nl-NL',
  'pt-PT': 'pt-PT',
  'pt-BR': 'pt-BR',
};

/** The date-formatting locale of an interface language; United States English otherwise. */
export function getDateLocaleFor(language: string): string {
  return DATE_LOCALES[language] ?? 'en-US';
}

export function getDateLocale(): string {
  return getDateLocaleFor(i18n.language);
}

/** Weekday, day number and month name in the given interface language. */
export function formatLocaleDateLong(date: Date, language: string = i18n.language): string {
  return new Intl.DateTimeFormat(getDateLocaleFor(language), {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
  }).format(date);
}

/**
 * The operating system's locale for times: the first preferred locale with a
 * region, else the first one, else fr-FR.
 */
export function getSystemLocaleTag(locales: readonly string[] = getPreferredLocales()): string {
  const tags = locales.filter((tag) => typeof tag === 'string' && tag !== '').map((tag) => tag.replace(/_/g, '-'));
  const candidate = tags.find((tag) => /^[a-z]{2,3}-([A-Z]{2}|\d{3})\b/i.test(tag)) ?? tags[0] ?? 'fr-FR';
  return Intl.DateTimeFormat.supportedLocalesOf([candidate]).length > 0 ? candidate : 'fr-FR';
}

/** The same locale in the underscore form some system interfaces expect (fr_FR). */
export function getSystemLocaleString(locales?: readonly string[]): string {
  return getSystemLocaleTag(locales).replace(/-/g, '_');
}

/** Day number, short month, year, hour and minutes; the clock follows the system. */
export function formatLocaleDatetime(date: Date, locales?: readonly string[]): string {
  return new Intl.DateTimeFormat(getSystemLocaleTag(locales), {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  }).format(date);
}

export function formatLocaleTime(date: Date, locales?: readonly string[]): string {
  return new Intl.DateTimeFormat(getSystemLocaleTag(locales), { hour: 'numeric', minute: '2-digit' }).format(date);
}

export function formatLocaleTimeRange(start: Date, end: Date, locales?: readonly string[]): string {
  return `${formatLocaleTime(start, locales)} - ${formatLocaleTime(end, locales)}`;
}
