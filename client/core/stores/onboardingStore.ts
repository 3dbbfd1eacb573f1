import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '@/core/stores/persistedStore';

export interface OnboardingState {
  hasEverLoggedIn: boolean;
  isHydrated: boolean;
  setHasEverLoggedIn: (value: boolean) => void;
}

export const useOnboardingStore = create<OnboardingState>()(
  persist(
    (set) => ({
      hasEverLoggedIn: false,
      isHydrated: false,
      setHasEverLoggedIn: (hasEverLoggedIn) => set({ hasEverLoggedIn }),
    }),
    persistOptions<OnboardingState, 'hasEverLoggedIn'>('veltra-onboarding-storage', ['hasEverLoggedIn'], {
      onRehydrateStorage: () => () => useOnboardingStore.setState({ isHydrated: true }),
    }),
  ),
);
