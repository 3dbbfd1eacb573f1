// Membership rules that do not need React: the join code, the newest role,
// the switcher's list and an academy's initials.
import type { Academy, CurrentUser, UserRole } from '@/core/stores/profileTypes';

export const ACADEMY_CODE_MIN_LENGTH = 4;

export type CodeProblem = { key: 'required' } | { key: 'minLength'; min: number };

/** The code to send, or why it cannot be sent. */
export function checkAcademyCode(typed: string): { code: string } | { problem: CodeProblem } {
  const code = typed.trim();
  if (code === '') return { problem: { key: 'required' } };
  if (code.length < ACADEMY_CODE_MIN_LENGTH) return { problem: { key: 'minLength', min: ACADEMY_CODE_MIN_LENGTH } };
  return { code };
}

function timeOf(text: unknown): number {
  if (typeof text !== 'string' || text === '') return Number.NEGATIVE_INFINITY;
  const time = Date.parse(text);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/** The most recent membership: latest `createdAt`, else `updatedAt`. */
export function mostRecentRole(roles: readonly UserRole[] | undefined): UserRole | undefined {
  let best: UserRole | undefined;
  let bestTime = Number.NEGATIVE_INFINITY;
  for (const role of roles ?? []) {
    const created = timeOf(role.createdAt);
    const time = created !== Number.NEGATIVE_INFINITY ? created : timeOf(role.updatedAt);
    if (best === undefined || time > bestTime) {
      best = role;
      bestTime = time;
    }
  }
  return best;
}

/** Distinct numeric academy ids of the user's roles, ascending. */
export function sortedRoleAcademyIds(user: CurrentUser | null | undefined): number[] {
  const ids = new Set<number>();
  for (const role of user?.user_roles ?? []) {
    if (typeof role.academy_id === 'number' && Number.isFinite(role.academy_id)) ids.add(role.academy_id);
  }
  return [...ids].sort((a, b) => a - b);
}

export interface AcademyWithRole {
  academy: Academy;
  role: string | undefined;
}

/** The switcher's rows: the user's academies, plus the user's own academy when missing. */
export function switcherEntries(list: readonly AcademyWithRole[], user: CurrentUser | null | undefined): AcademyWithRole[] {
  const entries = [...list];
  const own = user?.academy;
  if (own && typeof own.id === 'number' && !entries.some((entry) => entry.academy.id === own.id)) {
    const role = user?.user_roles?.find((entry) => entry.academy_id === own.id)?.role;
    entries.push({ academy: own, role });
  }
  return entries;
}

/** Roles are shown beside names only when they differ across the list. */
export function rolesDiffer(entries: readonly AcademyWithRole[]): boolean {
  const roles = new Set(entries.map((entry) => (entry.role ?? '').toLowerCase()));
  return roles.size > 1;
}

/** The first letters of the first two words, upper-cased. */
export function academyInitials(name: string | undefined): string {
  return (name ?? '')
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join('')
    .toUpperCase();
}

/** Catalogue key of a role's label; unknown names are shown unchanged. */
export function roleLabelKey(role: string | undefined): string | null {
  switch ((role ?? '').toLowerCase()) {
    case '':
      return 'academy:switcher.roles.member';
    case 'owner':
      return 'academy:switcher.roles.owner';
    case 'professor':
      return 'academy:switcher.roles.professor';
    case 'student':
      return 'academy:switcher.roles.student';
    case 'admin':
      return 'academy:switcher.roles.admin';
    default:
      return null;
  }
}

/**
 * Whether the freshly read academies call for selecting the active one again:
 * the user's own academy is another one, or differs in join code or draft flag.
 */
export function needsReselect(active: Academy, own: Academy | null | undefined): boolean {
  if (!own || own.id !== active.id) return true;
  return (own.join_code ?? null) !== (active.join_code ?? null) || Boolean(own.draft) !== Boolean(active.draft);
}

/** The public join link for a code. */
export function joinLink(publicWebUrl: string, code: string): string {
  return `${publicWebUrl.replace(/\/$/, '')}/join-academy?code=${encodeURIComponent(code)}`;
}
