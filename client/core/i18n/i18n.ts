import { useSyncExternalStore } from 'react';
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { catalogueBackend } from '@/core/i18n/catalogue';
import { NAMESPACES, type LanguageCode } from '@/core/i18n/languages';

export const i18n = i18next.createInstance();

// No language until the language store has read the saved choice: only then is
// that language's catalogue loaded and the screens shown.
void i18n.use(catalogueBackend).use(initReactI18next).init({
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

/** Loads the language's catalogue if needed, then switches every screen to it. */
export function changeCatalogueLanguage(language: LanguageCode): Promise<unknown> {
  return i18n.changeLanguage(language);
}

// i18next names the language as soon as the first switch starts, but reports
// the change only once its catalogue has loaded: readiness follows the report.
let catalogueReady = false;
i18n.on('languageChanged', () => {
  catalogueReady = true;
});

function onLanguageChanged(notify: () => void): () => void {
  i18n.on('languageChanged', notify);
  return () => i18n.off('languageChanged', notify);
}

/** True once a language's catalogue is in place (the first switch has finished). */
export function useCatalogueReady(): boolean {
  return useSyncExternalStore(onLanguageChanged, () => catalogueReady);
}

/** Translation lookup for code outside React components. */
export function translate(key: string, values?: Record<string, unknown>): string {
  return i18n.t(key, values ?? {});
}

export function hasTranslation(key: string): boolean {
  return i18n.exists(key);
}
