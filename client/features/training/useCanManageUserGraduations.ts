import { useActiveAcademyId, useIsAcademyManager, useUserId } from '@/core/stores/profileSelectors';
import type { UserRoleStatus } from '@/core/stores/profileTypes';
import { canManageUserGraduations } from '@/features/training/graduationRules';

/** Whether the viewer may add, change and delete this member's graduations. */
export function useCanManageUserGraduations(memberId: number, memberStatus: UserRoleStatus | undefined): boolean {
  const viewerId = useUserId();
  const isAcademyManager = useIsAcademyManager();
  const activeAcademyId = useActiveAcademyId();
  return canManageUserGraduations({ viewerId, memberId, isAcademyManager, activeAcademyId, memberStatus });
}
