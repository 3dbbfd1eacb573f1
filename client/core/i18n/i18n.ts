import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { catalogue } from '@/core/i18n/catalogue';
import { DEFAULT_LANGUAGE, NAMESPACES, type LanguageCode } from '@/core/i18n/languages';

export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  resources: catalogue,
  lng: DEFAULT_LANGUAGE,
  // A key absent from the current language is shown as the key itself.
  fallbackLng: false,
  supportedLngs: false,
  ns: [...NAMESPACES],
  defaultNS: 'common',
  fallbackNS: false,
  nsSeparator: ':',
  keySeparator: '.',
  returnObjects: false,
  returnNull: false,
  returnEmptyString: true,
  // Texts are inserted as they are; React escapes when rendering.
  interpolation: { escapeValue: false },
  saveMissing: true,
  missingKeyHandler: () => {},
  initAsync: false,
});

export function changeCatalogueLanguage(language: LanguageCode): Promise<unknown> {
  return i18n.changeLanguage(language);
}

/** Translation lookup for code outside React components. */
export function translate(key: string, values?: Record<string, unknown>): string {
  return i18n.t(key, values ?? {});
}

export function hasTranslation(key: string): boolean {
  return i18n.exists(key);
}
