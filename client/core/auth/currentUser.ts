// The signed-in user's record (GET /api/users/me), kept in the profile store.
// Any area that changes what the user's record says rereads it through here.
import { apiClient, unwrapData } from '@/core/api/apiClient';
import { useProfileStore } from '@/core/stores/profileStore';
import type { CurrentUser } from '@/core/stores/profileTypes';

/** The signed-in user's record as the service has it now. */
export async function fetchCurrentUser(): Promise<CurrentUser> {
  const response = await apiClient.get('/api/users/me');
  return unwrapData<CurrentUser>(response.body);
}

/** Rereads the signed-in user into the profile store; failures reach the caller. */
export async function reloadCurrentUser(): Promise<void> {
  useProfileStore.getState().setUser(await fetchCurrentUser());
}
