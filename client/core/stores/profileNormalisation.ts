import type { AcademiesCache, Academy, CurrentUser } from '@/core/stores/profileTypes';

export interface NormalisedProfile {
  user: CurrentUser | null;
  activeAcademyId: number | null;
  academiesCache: AcademiesCache;
}

/** The service delivers `is_draft`; the client reads `draft`. */
export function normaliseAcademy(academy: Academy): Academy {
  if (academy.is_draft !== undefined && academy.draft === undefined) {
    return { ...academy, draft: Boolean(academy.is_draft) };
  }
  return academy;
}

function roleAcademyIds(user: CurrentUser): number[] {
  const ids: number[] = [];
  for (const role of user.user_roles ?? []) {
    const id = role.academy_id;
    if (typeof id === 'number' && Number.isFinite(id) && !ids.includes(id)) ids.push(id);
  }
  return ids;
}

function hasAcademyId(academy: Academy | null | undefined): academy is Academy {
  return academy !== null && academy !== undefined && academy.id !== undefined && academy.id !== null;
}

/**
 * Chooses the active academy for a user: the preferred one when the user has
 * a role in it, else the first academy of the user's roles. A new owner with
 * only an unpublished academy keeps it as `academy` without it becoming active.
 */
export function normaliseUser(
  user: CurrentUser | null | undefined,
  preferredAcademyId: number | null | undefined,
  cache: AcademiesCache,
): NormalisedProfile {
  if (!user) return { user: null, activeAcademyId: null, academiesCache: {} };

  const nextCache: AcademiesCache = { ...cache };
  const ownAcademy = user.academy ? normaliseAcademy(user.academy) : user.academy;
  if (hasAcademyId(ownAcademy)) {
    const key = String(ownAcademy.id);
    nextCache[key] = { ...nextCache[key], ...ownAcademy };
  }

  const roleIds = roleAcademyIds(user);
  let active: number | null = null;
  if (typeof preferredAcademyId === 'number' && roleIds.includes(preferredAcademyId)) active = preferredAcademyId;
  else if (roleIds.length > 0) active = roleIds[0] ?? null;

  const nextUser: CurrentUser = { ...user };
  if (active !== null) {
    nextUser.academy_id = active;
    const cached = nextCache[String(active)];
    if (cached) nextUser.academy = cached;
    else if (hasAcademyId(ownAcademy) && ownAcademy.id === active) nextUser.academy = ownAcademy;
    else delete nextUser.academy;
  } else if (hasAcademyId(ownAcademy) && ownAcademy.draft === true) {
    nextUser.academy_id = ownAcademy.id;
    nextUser.academy = ownAcademy;
  } else {
    delete nextUser.academy_id;
    delete nextUser.academy;
  }

  return { user: nextUser, activeAcademyId: active, academiesCache: nextCache };
}
