import { isApiError } from '@/core/api/apiError';
import { getFriendlyErrorMessageWithContext } from '@/core/api/friendlyErrors';
import { queryClient } from '@/core/api/queryClient';
import { translate } from '@/core/i18n/i18n';
import { useProfileStore } from '@/core/stores/profileStore';
import type { UserRoleStatus } from '@/core/stores/profileTypes';
import { presentAlert } from '@/core/ui/alertStore';
import { academiesApi, academiesKeys } from '@/features/academy/api/academiesApi';
import { mostRecentRole } from '@/features/academy/membership';

export const SUBSCRIPTION_REQUIRED_CODE = 'academy_subscription_required';

export interface JoinOutcome {
  status: UserRoleStatus | undefined;
  academyName: string | undefined;
}

/**
 * Sends the code, then renews the session (the auth context's `refreshToken`,
 * which also rereads the user) and makes the newest membership active. A
 * failure after the join itself is logged and the user is reread later.
 */
export async function joinAcademyByCode(code: string, renewSession: () => Promise<void>): Promise<JoinOutcome> {
  await academiesApi.join(code);
  try {
    await renewSession();
    const latest = mostRecentRole(useProfileStore.getState().user?.user_roles);
    // The user record carries only one academy: read the joined one so its name shows at once.
    if (latest) useProfileStore.getState().setActiveAcademy(latest.academy_id, await academiesApi.get(latest.academy_id));
  } catch (error) {
    console.warn('[Academy] Reloading the user after joining failed', error);
    void queryClient.invalidateQueries({ queryKey: academiesKeys.me() });
  }
  void queryClient.invalidateQueries({ queryKey: academiesKeys.all() });
  void queryClient.invalidateQueries({ queryKey: academiesKeys.userAcademiesAll() });
  const { user, activeAcademyId } = useProfileStore.getState();
  const entry = user?.user_roles?.find((role) => role.academy_id === activeAcademyId);
  return { status: entry?.status, academyName: user?.academy?.name };
}

function errorCodeOf(error: unknown): string | undefined {
  if (!isApiError(error)) return undefined;
  const details = error.errors as Record<string, unknown> | undefined;
  if (details && typeof details === 'object') {
    if (details.code === SUBSCRIPTION_REQUIRED_CODE || details.error_code === SUBSCRIPTION_REQUIRED_CODE) return SUBSCRIPTION_REQUIRED_CODE;
  }
  return error.message.includes(SUBSCRIPTION_REQUIRED_CODE) ? SUBSCRIPTION_REQUIRED_CODE : undefined;
}

/** Shows the academy-inactive alert for a 403 that asks for the academy's subscription; true when handled. */
export function handleAcademySubscriptionError(error: unknown): boolean {
  if (!isApiError(error) || error.status !== 403 || errorCodeOf(error) !== SUBSCRIPTION_REQUIRED_CODE) return false;
  presentAlert(translate('errors:subscription.academyInactive.title'), translate('errors:subscription.academyInactive.message'), [
    { text: translate('common:buttons.ok') },
  ]);
  return true;
}

export type JoinFailure = { kind: 'handled' } | { kind: 'inline'; message: string } | { kind: 'alert'; message: string };

/** Where a join failure is shown: under the field for 400 and 404, else in an alert. */
export function describeJoinFailure(error: unknown): JoinFailure {
  if (handleAcademySubscriptionError(error)) return { kind: 'handled' };
  const status = isApiError(error) ? error.status : undefined;
  // The context text is written for this screen; the service's own wording is generic.
  const message =
    status !== undefined
      ? getFriendlyErrorMessageWithContext('joinAcademy', undefined, undefined, status)
      : translate('common:errors.generic');
  return status === 400 || status === 404 ? { kind: 'inline', message } : { kind: 'alert', message };
}
