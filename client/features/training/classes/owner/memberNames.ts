import { useMemo } from 'react';
import { useAcademyMembers, type AcademyMember } from '@/features/training/classes/form/academyMembersApi';

// Rules and classes name their professor and assistants by id; the owner
// screens show names, read from the academy's member list (the same page the
// pickers ask for, so both share it).

export interface MemberSummary {
  name: string;
  email?: string;
  beltColor?: string;
}

const EVERY_MEMBER = { limit: 999 } as const;

function memberSummaries(rows: readonly AcademyMember[]): Map<number, MemberSummary> {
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

/** The academy's members by id, once read. */
export function useMemberSummaries(academyId: number | null): { data: Map<number, MemberSummary> | undefined } {
  const members = useAcademyMembers(academyId, EVERY_MEMBER);
  const data = useMemo(() => (members.data ? memberSummaries(members.data.members) : undefined), [members.data]);
  return { data };
}
