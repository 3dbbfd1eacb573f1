import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { setApiLanguage } from '@/core/api/session';
import { getDeviceLanguage } from '@/core/i18n/deviceLanguage';
import { changeCatalogueLanguage } from '@/core/i18n/i18n';
import { DEFAULT_LANGUAGE, isSupportedLanguage, type LanguageCode } from '@/core/i18n/languages';
import { persistOptions } from '@/core/stores/persistedStore';

export type LanguagePreference = 'system' | LanguageCode;

export interface LanguageState {
  preference: LanguagePreference;
  currentLanguage: LanguageCode;
  isHydrated: boolean;
  setLanguagePreference: (preference: LanguagePreference) => void;
}

export function resolveLanguagePreference(preference: string | undefined | null): LanguageCode {
  if (preference && preference !== 'system' && isSupportedLanguage(preference)) return preference;
  return getDeviceLanguage();
}

function applyLanguage(language: LanguageCode): void {
  void changeCatalogueLanguage(language);
  setApiLanguage(language);
}

export const useLanguageStore = create<LanguageState>()(
  persist(
    (set) => ({
      preference: 'system',
      currentLanguage: DEFAULT_LANGUAGE,
      isHydrated: false,
      setLanguagePreference: (preference) => {
        const language = resolveLanguagePreference(preference);
        set({ preference, currentLanguage: language });
        applyLanguage(language);
      },
    }),
    persistOptions<LanguageState, 'preference'>('veltra-language-storage', ['preference'], {
      onRehydrateStorage: () => (restored, error) => {
        if (error !== undefined || !restored) {
          // The service language keeps its default, which is already fr.
          void changeCatalogueLanguage(DEFAULT_LANGUAGE);
          useLanguageStore.setState({ isHydrated: true });
          return;
        }
        const language = resolveLanguagePreference(restored.preference);
        applyLanguage(language);
        useLanguageStore.setState({ currentLanguage: language, isHydrated: true });
      },
    }),
  ),
);
