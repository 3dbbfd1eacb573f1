import { useQuery } from '@tanstack/react-query';
import { apiClient, unwrapData } from '@/core/api/apiClient';

// Rules and classes name their professor and assistants by id; the owner
// screens show names, read once from the academy's member list.

interface MemberRow {
  id: number;
  firstName?: string;
  lastName?: string;
  email?: string | null;
  beltColor?: string | null;
}

export interface MemberSummary {
  name: string;
  email?: string;
  beltColor?: string;
}

/** The service's page size limit: every member of a club fits in one page. */
const MEMBER_PAGE = 1000;

export function memberSummaries(rows: readonly MemberRow[]): Map<number, MemberSummary> {
  return new Map(
    rows.map((row) => [
      row.id,
      {
        name: `${row.firstName ?? ''} ${row.lastName ?? ''}`.trim(),
        email: row.email ?? undefined,
        beltColor: row.beltColor ?? undefined,
      },
    ]),
  );
}

export function useMemberSummaries(academyId: number | null) {
  return useQuery({
    queryKey: ['owner-member-names', academyId ?? 0],
    queryFn: async () => {
      const response = await apiClient.get(`/api/academies/${academyId ?? 0}/users`, { params: { limit: MEMBER_PAGE } });
      const data = unwrapData<unknown>(response.body);
      return memberSummaries(Array.isArray(data) ? (data as MemberRow[]) : []);
    },
    enabled: academyId !== null,
    staleTime: 5 * 60_000,
  });
}
