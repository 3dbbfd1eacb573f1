import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '@/core/stores/persistedStore';

export type Environment = 'prod' | 'dev';

export interface EnvironmentState {
  environment: Environment;
  isHydrated: boolean;
  setEnvironment: (environment: Environment) => void;
}

export const useEnvironmentStore = create<EnvironmentState>()(
  persist(
    (set) => ({
      environment: 'dev',
      isHydrated: false,
      setEnvironment: (environment) => set({ environment }),
    }),
    persistOptions<EnvironmentState, 'environment'>('veltra-environment-storage', ['environment'], {
      onRehydrateStorage: () => (restored) => {
        const stored = restored?.environment;
        useEnvironmentStore.setState({
          environment: stored === 'prod' || stored === 'dev' ? stored : 'dev',
          isHydrated: true,
        });
      },
    }),
  ),
);
