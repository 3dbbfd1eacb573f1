import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient, unwrapData, type QueryParams } from '@/core/api/apiClient';
import type { UserRole, UserRoleStatus } from '@/core/stores/profileTypes';

/** One row of an academy's member list. */
export interface AcademyMember {
  id: number;
  firstName: string;
  lastName: string;
  /** Absent for members whose account the owner manages. */
  email?: string | null;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  grade?: string | null;
  role?: string;
  is_admin?: boolean;
  user_roles?: UserRole[];
  [field: string]: unknown;
}

export interface MemberPage {
  members: AcademyMember[];
  total: number;
}

/** What the pickers ask for; each part is sent only when given. */
export interface MembersQuery {
  limit?: number;
  q?: string;
  status?: readonly UserRoleStatus[];
}

const MEMBERS_STALE_MS = 60_000;

export const academyMembersKeys = {
  all: (academyId: number) => ['academy-members', academyId] as const,
  list: (academyId: number, query: MembersQuery) =>
    ['academy-members', academyId, query.limit ?? null, query.q ?? '', (query.status ?? []).join(',')] as const,
};

/** The member's status and role in one academy: its entry in `user_roles`, the role falling back to `role`. */
export function membershipIn(member: AcademyMember, academyId: number): { status?: UserRoleStatus; role?: string } {
  const entry = (member.user_roles ?? []).find((candidate) => candidate.academy_id === academyId);
  return { status: entry?.status, role: entry?.role ?? member.role };
}

function readPage(body: unknown): MemberPage {
  const data = unwrapData<unknown>(body);
  const members = (Array.isArray(data) ? data : []).filter(
    (entry): entry is AcademyMember => typeof entry === 'object' && entry !== null && typeof (entry as { id?: unknown }).id === 'number',
  );
  const meta = typeof body === 'object' && body !== null ? (body as { meta?: { total?: unknown } }).meta : undefined;
  return { members, total: typeof meta?.total === 'number' ? meta.total : members.length };
}

export const academyMembersApi = {
  async list(academyId: number, query: MembersQuery = {}): Promise<MemberPage> {
    const params: QueryParams = {};
    if (query.limit !== undefined) params.limit = query.limit;
    if (query.q) params.q = query.q;
    if (query.status && query.status.length > 0) params.status = query.status.join(',');
    return readPage((await apiClient.get(`/api/academies/${academyId}/users`, { params })).body);
  },
};

export const academyMembersQuery = (academyId: number | null, query: MembersQuery) =>
  queryOptions({
    queryKey: academyMembersKeys.list(academyId ?? 0, query),
    queryFn: () => academyMembersApi.list(academyId ?? 0, query),
    enabled: academyId !== null,
    staleTime: MEMBERS_STALE_MS,
  });

/** One page of the academy's members (the pickers ask for the first 999 at once). */
export const useAcademyMembers = (academyId: number | null, query: MembersQuery) => useQuery(academyMembersQuery(academyId, query));
