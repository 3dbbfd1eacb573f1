import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useProfileStore } from '@/core/stores/profileStore';
import { useUser } from '@/core/stores/profileSelectors';
import { academiesApi, academiesKeys, USER_ACADEMIES_STALE_MS } from '@/features/academy/api/academiesApi';
import { needsReselect, sortedRoleAcademyIds, type AcademyWithRole } from '@/features/academy/membership';

/** Every academy of the user's roles, with the user's role in each; failed reads are left out. */
async function fetchUserAcademies(ids: readonly number[], roleOf: (id: number) => string | undefined): Promise<AcademyWithRole[]> {
  const answers = await Promise.allSettled(ids.map((id) => academiesApi.get(id)));
  return answers.flatMap((answer, index) => {
    if (answer.status !== 'fulfilled') return [];
    return [{ academy: answer.value, role: roleOf(ids[index] as number) }];
  });
}

/** Keeps the profile store in step with freshly read academies. */
function applyUserAcademies(result: readonly AcademyWithRole[]): void {
  const store = useProfileStore.getState();
  for (const { academy } of result) store.setAcademyInCache(academy);
  const { activeAcademyId, user } = useProfileStore.getState();
  const first = result[0];
  if (activeAcademyId === null) {
    if (first) store.setActiveAcademy(first.academy.id, first.academy);
    return;
  }
  const active = result.find((entry) => entry.academy.id === activeAcademyId);
  if (active && needsReselect(active.academy, user?.academy)) store.setActiveAcademy(active.academy.id, active.academy);
}

export function useUserAcademies() {
  const user = useUser();
  const ids = sortedRoleAcademyIds(user);
  const query = useQuery({
    queryKey: academiesKeys.userAcademies(user?.id ?? 0, ids),
    queryFn: () =>
      fetchUserAcademies(ids, (id) => user?.user_roles?.find((entry) => entry.academy_id === id)?.role),
    enabled: user !== null && ids.length > 0,
    staleTime: USER_ACADEMIES_STALE_MS,
    gcTime: USER_ACADEMIES_STALE_MS,
  });
  const data = query.data;
  useEffect(() => {
    if (!data) return;
    applyUserAcademies(data);
    // Warm the image cache with the logos.
    for (const { academy } of data) {
      if (academy.profilePictureUrl) new Image().src = academy.profilePictureUrl;
    }
  }, [data]);
  return query;
}
