import { useProfileStore, type ProfileState } from '@/core/stores/profileStore';
import {
  isAcademyManager,
  isAcademyOwner,
  isAdmin,
  isManager,
  isProfessor,
  isUserPendingOrBlocked,
  userAcademyStatus,
} from '@/core/stores/profileRoles';

const view = (state: ProfileState) => ({ user: state.user, activeAcademyId: state.activeAcademyId });

export const useUser = () => useProfileStore((state) => state.user);
export const useUserId = () => useProfileStore((state) => state.user?.id);
export const useActiveAcademyId = () => useProfileStore((state) => state.activeAcademyId);
export const useActiveAcademy = () => useProfileStore((state) => state.user?.academy);
export const useIsAcademySwitcherOpen = () => useProfileStore((state) => state.isAcademySwitcherOpen);

export const useIsAdmin = () => useProfileStore((state) => isAdmin(view(state)));
/** @keep for the class and attendance screens that only professors act on */
export const useIsProfessor = () => useProfileStore((state) => isProfessor(view(state)));
/** @keep for the menus that owners, professors and administrators share */
export const useIsManager = () => useProfileStore((state) => isManager(view(state)));
export const useIsAcademyOwner = () => useProfileStore((state) => isAcademyOwner(view(state)));
export const useIsAcademyManager = () => useProfileStore((state) => isAcademyManager(view(state)));
export const useUserAcademyStatus = () => useProfileStore((state) => userAcademyStatus(view(state)));
export const useIsUserPendingOrBlocked = () => useProfileStore((state) => isUserPendingOrBlocked(view(state)));
