import type { CurrentUser, UserRole, UserRoleStatus } from '@/core/stores/profileTypes';

/** The plain role tests behind the profile selectors, usable outside React. */
export interface ProfileView {
  user: CurrentUser | null;
  activeAcademyId: number | null;
}

function roleFor(user: CurrentUser, academyId: number, ...roles: string[]): UserRole | undefined {
  return (user.user_roles ?? []).find(
    (entry) => entry.academy_id === academyId && roles.includes(String(entry.role).toLowerCase()),
  );
}

function entryFor(user: CurrentUser, academyId: number): UserRole | undefined {
  return (user.user_roles ?? []).find((entry) => entry.academy_id === academyId);
}

function activeIsDraft(user: CurrentUser, academyId: number): boolean {
  return user.academy?.id === academyId && user.academy?.draft === true;
}

function ownsOwnAcademy(user: CurrentUser): boolean {
  return user.academy !== null && user.academy !== undefined && user.academy.owner_id === user.id;
}

export function isAdmin({ user }: ProfileView): boolean {
  return user?.is_admin === true;
}

export function isProfessor({ user, activeAcademyId }: ProfileView): boolean {
  return Boolean(user && activeAcademyId !== null && roleFor(user, activeAcademyId, 'professor'));
}

export function isManager({ user, activeAcademyId }: ProfileView): boolean {
  if (!user) return false;
  if (user.is_admin === true) return true;
  return activeAcademyId !== null && roleFor(user, activeAcademyId, 'owner', 'professor') !== undefined;
}

export function isAcademyOwner({ user, activeAcademyId }: ProfileView): boolean {
  if (!user || activeAcademyId === null) return false;
  if (roleFor(user, activeAcademyId, 'owner')) return !activeIsDraft(user, activeAcademyId);
  const academy = user.academy;
  return Boolean(academy && academy.draft !== true && academy.id === activeAcademyId && academy.owner_id === user.id);
}

export function isAcademyManager({ user, activeAcademyId }: ProfileView): boolean {
  if (!user || activeAcademyId === null) return false;
  if (activeIsDraft(user, activeAcademyId)) return false;
  if (roleFor(user, activeAcademyId, 'owner', 'professor')) return true;
  return user.academy?.id === activeAcademyId && user.academy?.owner_id === user.id;
}

export function userAcademyStatus({ user, activeAcademyId }: ProfileView): UserRoleStatus | undefined {
  if (!user || activeAcademyId === null) return undefined;
  if (ownsOwnAcademy(user)) return 'validated';
  return entryFor(user, activeAcademyId)?.status ?? 'pending_for_approval';
}

export function isUserPendingOrBlocked({ user, activeAcademyId }: ProfileView): boolean {
  if (!user || activeAcademyId === null) return false;
  if (ownsOwnAcademy(user)) return false;
  const status = entryFor(user, activeAcademyId)?.status;
  return status === 'pending_for_approval' || status === 'blocked';
}
