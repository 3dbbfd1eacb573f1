import type { ReactNode } from 'react';
import { useCatalogueReady } from '@/core/i18n/i18n';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';

export interface HydrationFlags {
  auth: boolean;
  language: boolean;
  /** The chosen language's catalogue has loaded, so no screen shows bare keys. */
  catalogue: boolean;
  onboarding: boolean;
}

export function allHydrated(flags: HydrationFlags): boolean {
  return flags.auth && flags.language && flags.catalogue && flags.onboarding;
}

/** Renders nothing until the saved session, language and onboarding state are read and the language's texts are loaded. */
export function HydrationGate({ children }: { children: ReactNode }) {
  const auth = useAuthStore((state) => state.isHydrated);
  const language = useLanguageStore((state) => state.isHydrated);
  const catalogue = useCatalogueReady();
  const onboarding = useOnboardingStore((state) => state.isHydrated);
  if (!allHydrated({ auth, language, catalogue, onboarding })) return null;
  return <>{children}</>;
}
