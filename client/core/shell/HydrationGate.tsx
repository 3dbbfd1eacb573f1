import type { ReactNode } from 'react';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { useAuthStore } from '@/core/stores/authStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';

export interface HydrationFlags {
  auth: boolean;
  language: boolean;
  onboarding: boolean;
}

export function allHydrated(flags: HydrationFlags): boolean {
  return flags.auth && flags.language && flags.onboarding;
}

/** Renders nothing until the saved session, language and onboarding state are read. */
export function HydrationGate({ children }: { children: ReactNode }) {
  const auth = useAuthStore((state) => state.isHydrated);
  const language = useLanguageStore((state) => state.isHydrated);
  const onboarding = useOnboardingStore((state) => state.isHydrated);
  if (!allHydrated({ auth, language, onboarding })) return null;
  return <>{children}</>;
}
