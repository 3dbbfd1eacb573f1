import { reloadCurrentUser } from '@/core/auth/currentUser';
import { queryClient } from '@/core/api/queryClient';
import { useProfileStore } from '@/core/stores/profileStore';
import { graduationsKeys } from '@/features/training/api/graduationsApi';
import { invalidatePathQueries } from '@/features/training/api/pathHooks';

/**
 * After a graduation of `memberId` was added, changed or deleted: the member's
 * lists and user record are stale, and so are the path figures (a new belt
 * changes who qualifies and the time since the last belt). The signed-in
 * user's own record lives in the profile store, not in the cache: reread it.
 */
export function afterGraduationChange(memberId: number): void {
  void queryClient.invalidateQueries({ queryKey: graduationsKeys.ofUser(memberId) });
  void queryClient.invalidateQueries({ queryKey: graduationsKeys.user(memberId) });
  invalidatePathQueries();
  if (useProfileStore.getState().user?.id === memberId) {
    reloadCurrentUser().catch((error: unknown) => console.warn('[Graduations] Rereading the user failed', error));
  }
}
