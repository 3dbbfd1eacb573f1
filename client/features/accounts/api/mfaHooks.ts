import { useQuery } from '@tanstack/react-query';
import { queryClient } from '@/core/api/queryClient';
import { MFA_STATUS_KEY, MFA_STATUS_STALE_MS, authApi, type MfaEnrolment } from '@/features/accounts/api/authApi';

export function useMfaStatus() {
  return useQuery({ queryKey: MFA_STATUS_KEY, queryFn: authApi.mfaStatus, staleTime: MFA_STATUS_STALE_MS });
}

// Enrolment and disabling are code confirmations run once per attempt by their
// screens, outside the mutation retries: a repeated code would count as a new
// attempt against the service's throttle.

/** Starts an enrolment; each call issues a new secret. */
export function startMfaSetup(): Promise<MfaEnrolment> {
  return authApi.mfaSetup();
}

/** Confirms an enrolment with the first authenticator code; the status is reread after. */
export async function confirmMfaSetup(code: string): Promise<void> {
  await authApi.mfaVerifySetup(code);
  void queryClient.invalidateQueries({ queryKey: MFA_STATUS_KEY });
}

/** Turns the second factor off with an authenticator or backup code; the status is reread after. */
export async function disableMfa(code: string): Promise<void> {
  await authApi.mfaDisable(code);
  void queryClient.invalidateQueries({ queryKey: MFA_STATUS_KEY });
}
