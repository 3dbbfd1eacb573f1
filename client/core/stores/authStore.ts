import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { isDesktopHost, isWebBrowser } from '@/core/api/hostBridge';
import { markCookieSession, setAuthToken, setAuthTokens } from '@/core/api/session';
import { credentialStorage } from '@/core/stores/credentialStorage';
import { persistOptions } from '@/core/stores/persistedStore';
import { PLAIN_STORAGE_KEYS, plainStorage, platformStorage, type PlatformStorage } from '@/core/stores/platformStorage';
import { clearProfileState } from '@/core/stores/profileStore';

export const AUTH_STORAGE_KEY = 'veltra-auth-storage';

export interface AuthState {
  /** Saved on the desktop only; in a browser it lives in the page's memory. */
  token: string | null;
  /** Desktop only: a browser's refresh token is the service's HttpOnly cookie. */
  refreshToken: string | null;
  expiresAt: string | null;
  isLoggingOut: boolean;
  /** Browser only: signed in, so a new page restores the session from the refresh cookie. */
  hasCookieSession: boolean;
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

type PersistedAuth = Pick<AuthState, 'token' | 'refreshToken' | 'expiresAt' | 'isLoggingOut' | 'hasCookieSession'>;
type DesktopRecord = Pick<AuthState, 'token' | 'refreshToken' | 'expiresAt' | 'isLoggingOut'>;
type BrowserRecord = Pick<AuthState, 'isLoggingOut' | 'hasCookieSession'>;

// The record holds bearer credentials: on the desktop it goes to the
// operating system's credential store, never to the page's local storage.
// Chosen at each call rather than once, so the choice follows the bridge.
const recordStorage = (): PlatformStorage => (isDesktopHost() ? credentialStorage : platformStorage);
const authRecordStorage: PlatformStorage = {
  getItem: (key) => recordStorage().getItem(key),
  setItem: (key, value) => recordStorage().setItem(key, value),
  removeItem: (key) => recordStorage().removeItem(key),
};

const { merge: mergeSaved, ...baseOptions } = persistOptions<AuthState, keyof PersistedAuth>(
  AUTH_STORAGE_KEY,
  ['token', 'refreshToken', 'expiresAt', 'isLoggingOut', 'hasCookieSession'],
  { backing: () => authRecordStorage },
);

/**
 * What is saved. A browser saves no token at all: the page's storage is open
 * to any script of the origin, so the access token stays in memory and the
 * HttpOnly refresh cookie brings it back in a new page.
 */
function savedRecord(state: AuthState): DesktopRecord | BrowserRecord {
  if (isWebBrowser()) return { isLoggingOut: state.isLoggingOut, hasCookieSession: state.hasCookieSession };
  return {
    token: state.token,
    refreshToken: state.refreshToken,
    expiresAt: state.expiresAt,
    isLoggingOut: state.isLoggingOut,
  };
}

/** Restores the saved fields of this platform; tokens an older browser build saved are ignored. */
function restoreRecord(persisted: unknown, current: AuthState): AuthState {
  const merged = mergeSaved(persisted, current);
  if (isDesktopHost()) return { ...merged, hasCookieSession: false };
  // An older build saved the access token itself: its cookie can still renew it.
  const savedToken = typeof (persisted as { token?: unknown } | null)?.token === 'string';
  return {
    ...merged,
    token: current.token,
    refreshToken: null,
    expiresAt: current.expiresAt,
    hasCookieSession: merged.hasCookieSession === true || savedToken,
  };
}

export const useAuthStore = create<AuthState>()(
  persist(
    (set, get) => ({
      token: null,
      refreshToken: null,
      expiresAt: null,
      isLoggingOut: false,
      hasCookieSession: false,
      isLoading: false,
      isInitializing: true,
      isHydrated: false,
      pushToken: null,

      setToken: (token) => {
        set({ token });
        setAuthToken(token);
      },
      setTokens: (token, refreshToken, expiresAt) => {
        if (isWebBrowser()) {
          // The refresh cookie renews a browser session: no copy is kept, even when the answer carries one.
          set({ token, refreshToken: null, expiresAt, hasCookieSession: true });
        } else {
          // Like the session, an empty refresh token keeps the one already held.
          set({ token, refreshToken: refreshToken || get().refreshToken, expiresAt });
        }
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
        set({
          token: null,
          refreshToken: null,
          expiresAt: null,
          hasCookieSession: false,
          isLoading: false,
          pushToken: null,
        });
        void plainStorage.removeItem(PLAIN_STORAGE_KEYS.pushToken);
        setAuthToken(null);
      },
    }),
    {
      ...baseOptions,
      // Typed as the full saved shape; each platform writes only its own fields.
      partialize: (state) => savedRecord(state) as PersistedAuth,
      merge: (persisted, current) => restoreRecord(persisted, current),
      onRehydrateStorage: () => (restored, error) => {
        void finishAuthHydration(restored, error);
      },
    },
  ),
);

/** True while a new browser page waits for its access token from the refresh cookie. */
export function selectIsRestoringSession(state: AuthState): boolean {
  return state.isInitializing && state.hasCookieSession && state.token === null;
}

async function finishAuthHydration(restored: AuthState | undefined, error: unknown): Promise<void> {
  const markHydrated = () => useAuthStore.setState({ isHydrated: true });
  if (error !== undefined || !restored) {
    markHydrated();
    return;
  }
  if (restored.isLoggingOut) {
    // An interrupted sign-out is finished by the start-up of the auth context.
    if (restored.token || restored.refreshToken || restored.hasCookieSession) markHydrated();
    else useAuthStore.setState({ isLoggingOut: false, isHydrated: true });
    return;
  }
  if (restored.token && restored.expiresAt) {
    setAuthTokens(restored.token, restored.refreshToken ?? null, restored.expiresAt);
  } else if (restored.token) {
    setAuthToken(restored.token);
  } else if (restored.hasCookieSession) {
    markCookieSession();
  }
  const pushToken = await plainStorage.getItem(PLAIN_STORAGE_KEYS.pushToken);
  useAuthStore.setState(pushToken ? { pushToken, isHydrated: true } : { isHydrated: true });
}
