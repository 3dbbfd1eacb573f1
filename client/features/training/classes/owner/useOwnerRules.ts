import { useMemo } from 'react';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { useOwnerRecurrenceRules } from '@/features/training/classes/api/classQueries';
import { useMemberSummaries } from '@/features/training/classes/owner/memberNames';
import { withNames } from '@/features/training/classes/owner/ruleDisplay';
import { useSports } from '@/features/training/api/referenceHooks';

/** The academy's rules with their professor's and sport's names, and the members they were read from. */
export function useOwnerRules() {
  const academyId = useActiveAcademyId();
  const rules = useOwnerRecurrenceRules(academyId);
  const members = useMemberSummaries(academyId);
  const sports = useSports();
  const memberMap = members.data;
  const named = useMemo(
    () => (rules.data ?? []).map((rule) => withNames(rule, memberMap ?? new Map(), sports.data ?? [])),
    [rules.data, memberMap, sports.data],
  );
  return { academyId, rules: named, members: memberMap ?? new Map(), isLoading: rules.isLoading, refetch: rules.refetch };
}
