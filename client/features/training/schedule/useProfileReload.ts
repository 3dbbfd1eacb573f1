import { useEffect } from 'react';
import { reloadCurrentUser } from '@/core/auth/currentUser';

/**
 * Rereads the signed-in user when the schedule is shown and whenever the
 * window gains focus again: roles and memberships may have changed elsewhere.
 */
export function useProfileReload(): void {
  useEffect(() => {
    const reload = () => {
      reloadCurrentUser().catch((error: unknown) => console.warn('[Schedule] Rereading the user failed', error));
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') reload();
    };
    reload();
    window.addEventListener('focus', reload);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('focus', reload);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);
}
