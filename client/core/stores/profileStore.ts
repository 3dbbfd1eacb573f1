import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { academiesEqual } from '@/core/stores/academyEquality';
import { normaliseAcademy, normaliseUser } from '@/core/stores/profileNormalisation';
import { persistOptions } from '@/core/stores/persistedStore';
import type { AcademiesCache, Academy, CurrentUser } from '@/core/stores/profileTypes';

export interface ProfileState {
  user: CurrentUser | null;
  activeAcademyId: number | null;
  academiesCache: AcademiesCache;
  academyThemeVariants: Record<string, string>;
  isAcademySwitcherOpen: boolean;
  setUser: (user: CurrentUser | null) => void;
  updateUser: (partial: Partial<CurrentUser>) => void;
  setActiveAcademy: (id: number | null, academy?: Academy | null) => void;
  setAcademyInCache: (academy: Academy) => void;
  setAcademyThemeVariant: (academyId: number, variant: string) => void;
  getAcademyThemeVariant: (academyId: number) => string | undefined;
  openAcademySwitcher: () => void;
  closeAcademySwitcher: () => void;
  clearProfile: () => void;
}

const defaults = {
  user: null,
  activeAcademyId: null,
  academiesCache: {},
  academyThemeVariants: {},
  isAcademySwitcherOpen: false,
} satisfies Partial<ProfileState>;

export const useProfileStore = create<ProfileState>()(
  persist(
    (set, get) => ({
      ...defaults,

      setUser: (user) => {
        const { activeAcademyId, academiesCache } = get();
        set(normaliseUser(user, activeAcademyId, academiesCache));
      },

      updateUser: (partial) => {
        const { user, activeAcademyId, academiesCache } = get();
        if (!user) return;
        const preferred = typeof partial.academy_id === 'number' ? partial.academy_id : activeAcademyId;
        set(normaliseUser({ ...user, ...partial }, preferred, academiesCache));
      },

      setActiveAcademy: (id, academy) => {
        const { user, activeAcademyId, academiesCache } = get();
        const given = academy ? normaliseAcademy(academy) : undefined;
        if (id === activeAcademyId) {
          const unchanged = given ? academiesEqual(given, user?.academy) : !user?.academy;
          if (unchanged) return;
        }
        const nextCache: AcademiesCache = { ...academiesCache };
        if (id !== null && given) {
          const key = String(id);
          nextCache[key] = { ...nextCache[key], ...given };
        }
        if (!user) {
          set({ activeAcademyId: id, academiesCache: nextCache });
          return;
        }
        const nextUser: CurrentUser = { ...user, academy_id: id };
        const chosen = given ?? (id !== null ? nextCache[String(id)] : undefined);
        if (chosen) nextUser.academy = chosen;
        else delete nextUser.academy;
        set(normaliseUser(nextUser, id, nextCache));
      },

      setAcademyInCache: (academy) => {
        if (academy.id === undefined || academy.id === null) return;
        const incoming = normaliseAcademy(academy);
        const { user, activeAcademyId, academiesCache } = get();
        const key = String(incoming.id);
        const existing = academiesCache[key];
        const merged: Academy = { ...existing, ...incoming };
        const entryUnchanged = existing !== undefined && academiesEqual(merged, existing);
        const userHoldsIt = user !== null && user.academy_id === incoming.id;
        if (
          entryUnchanged &&
          incoming.id !== activeAcademyId &&
          (!userHoldsIt || academiesEqual(user.academy, merged))
        ) {
          return;
        }
        const nextCache = { ...academiesCache, [key]: merged };
        if (userHoldsIt && entryUnchanged && academiesEqual(user.academy, merged)) {
          set({ academiesCache: nextCache });
          return;
        }
        if (userHoldsIt) {
          set(normaliseUser({ ...user, academy: merged }, activeAcademyId, nextCache));
          return;
        }
        set({ academiesCache: nextCache });
      },

      setAcademyThemeVariant: (academyId, variant) =>
        set({ academyThemeVariants: { ...get().academyThemeVariants, [String(academyId)]: variant } }),

      getAcademyThemeVariant: (academyId) => get().academyThemeVariants[String(academyId)],

      openAcademySwitcher: () => set({ isAcademySwitcherOpen: true }),
      closeAcademySwitcher: () => set({ isAcademySwitcherOpen: false }),

      clearProfile: () => set({ ...defaults }),
    }),
    persistOptions<ProfileState, 'user' | 'activeAcademyId' | 'academiesCache' | 'academyThemeVariants'>(
      'veltra-profile-storage',
      ['user', 'activeAcademyId', 'academiesCache', 'academyThemeVariants'],
    ),
  ),
);

/** Resets the profile; a failure must never stop a sign-out. */
export function clearProfileState(): void {
  try {
    useProfileStore.getState().clearProfile();
  } catch (error) {
    console.warn('[Profile] Clearing the profile failed', error);
  }
}
