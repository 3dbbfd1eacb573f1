import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { isDesktopHost, isWebBrowser } from '@/core/api/hostBridge';
import { setAuthToken, setAuthTokens } from '@/core/api/session';
import { credentialStorage } from '@/core/stores/credentialStorage';
import { persistOptions } from '@/core/stores/persistedStore';
import { PLAIN_STORAGE_KEYS, plainStorage, platformStorage, type PlatformStorage } from '@/core/stores/platformStorage';
import { clearProfileState } from '@/core/stores/profileStore';

export const AUTH_STORAGE_KEY = 'veltra-auth-storage';

export interface AuthState {
  token: string | null;
  refreshToken: string | null;
  expiresAt: string | null;
  isLoggingOut: boolean;
  isLoading: boolean;
  isInitializing: boolean;
  isHydrated: boolean;
  pushToken: string | null;
  setToken: (token: string | null) => void;
  setTokens: (token: string | null, refreshToken: string | null, expiresAt: string | null) => void;
  setLoading: (isLoading: boolean) => void;
  setInitializing: (isInitializing: boolean) => void;
  setIsLoggingOut: (isLoggingOut: boolean) => void;
  setPushToken: (pushToken: string | null) => void;
  clearAuth: () => void;
}

type PersistedAuth = Pick<AuthState, 'token' | 'refreshToken' | 'expiresAt' | 'isLoggingOut'>;

// The record holds bearer credentials: on the desktop it goes to the
// operating system's credential store, never to the page's local storage.
// Chosen at each call rather than once, so the choice follows the bridge.
const recordStorage = (): PlatformStorage => (isDesktopHost() ? credentialStorage : platformStorage);
const authRecordStorage: PlatformStorage = {
  getItem: (key) => recordStorage().getItem(key),
  setItem: (key, value) => recordStorage().setItem(key, value),
  removeItem: (key) => recordStorage().removeItem(key),
};

const baseOptions = persistOptions<AuthState, keyof PersistedAuth>(
  AUTH_STORAGE_KEY,
  ['token', 'refreshToken', 'expiresAt', 'isLoggingOut'],
  { backing: () => authRecordStorage },
);

export const useAuthStore = create<AuthState>()(
  persist(
    (set, get) => ({
      token: null,
      refreshToken: null,
      expiresAt: null,
      isLoggingOut: false,
      isLoading: false,
      isInitializing: true,
      isHydrated: false,
      pushToken: null,

      setToken: (token) => {
        set({ token });
        setAuthToken(token);
      },
      setTokens: (token, refreshToken, expiresAt) => {
        // Like the session, an empty refresh token keeps the one already held.
        set({ token, refreshToken: refreshToken || get().refreshToken, expiresAt });
        setAuthTokens(token, refreshToken, expiresAt);
      },
      setLoading: (isLoading) => set({ isLoading }),
      setInitializing: (isInitializing) => set({ isInitializing }),
      setIsLoggingOut: (isLoggingOut) => set({ isLoggingOut }),
      setPushToken: (pushToken) => {
        set({ pushToken });
        if (pushToken) void plainStorage.setItem(PLAIN_STORAGE_KEYS.pushToken, pushToken);
        else void plainStorage.removeItem(PLAIN_STORAGE_KEYS.pushToken);
      },
      clearAuth: () => {
        clearProfileState();
        set({ token: null, refreshToken: null, expiresAt: null, isLoading: false, pushToken: null });
        void plainStorage.removeItem(PLAIN_STORAGE_KEYS.pushToken);
        setAuthToken(null);
      },
    }),
    {
      ...baseOptions,
      partialize: (state) => ({
        token: state.token,
        refreshToken: isWebBrowser() ? null : state.refreshToken,
        expiresAt: state.expiresAt,
        isLoggingOut: state.isLoggingOut,
      }),
      onRehydrateStorage: () => (restored, error) => {
        void finishAuthHydration(restored, error);
      },
    },
  ),
);

async function finishAuthHydration(restored: AuthState | undefined, error: unknown): Promise<void> {
  const markHydrated = () => useAuthStore.setState({ isHydrated: true });
  if (error !== undefined || !restored) {
    markHydrated();
    return;
  }
  if (restored.isLoggingOut) {
    // An interrupted sign-out is finished by the start-up of the auth context.
    if (restored.token || restored.refreshToken) markHydrated();
    else useAuthStore.setState({ isLoggingOut: false, isHydrated: true });
    return;
  }
  if (restored.token && restored.expiresAt) {
    setAuthTokens(restored.token, restored.refreshToken ?? null, restored.expiresAt);
  } else if (restored.token) {
    setAuthToken(restored.token);
  }
  const pushToken = await plainStorage.getItem(PLAIN_STORAGE_KEYS.pushToken);
  useAuthStore.setState(pushToken ? { pushToken, isHydrated: true } : { isHydrated: true });
}
