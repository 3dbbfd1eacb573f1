import { describe, expect, it, vi } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { useProfileStore } from '@/core/stores/profileStore';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { afterGraduationChange } from '@/features/training/api/graduationChanges';
import { graduationPathKeys } from '@/features/training/api/graduationPathsApi';
import { graduationsKeys } from '@/features/training/api/graduationsApi';

const server = withTestServer();

function seed(keys: ReadonlyArray<readonly unknown[]>) {
  for (const key of keys) queryClient.setQueryData([...key], { seeded: true });
}

const invalidated = (key: readonly unknown[]) => queryClient.getQueryState([...key])?.isInvalidated ?? false;

describe('after a graduation change', () => {
  it('makes the member, their lists and the path figures stale, and leaves other members alone', () => {
    resetClientState();
    const stale = [
      graduationsKeys.list(12, 'bjj'),
      graduationsKeys.user(12),
      graduationPathKeys.list(4),
      graduationPathKeys.students(4, 9, {}),
      graduationPathKeys.progress(4, 9, 12),
      graduationPathKeys.stats(4, 9),
    ];
    const untouched = [graduationsKeys.list(13, 'bjj'), graduationsKeys.user(13)];
    seed([...stale, ...untouched]);

    afterGraduationChange(12);

    expect(stale.filter((key) => !invalidated(key))).toEqual([]);
    expect(untouched.filter((key) => invalidated(key))).toEqual([]);
  });

  it.each([
    ['their own', 7, 1],
    ['another member’s', 12, 0],
  ])('rereads the signed-in user after %s graduation', async (_label, memberId, reads) => {
    resetClientState();
    setAuthTokens('access', null, inMinutes(60));
    useProfileStore.getState().setUser({ id: 7, beltColor: 'White', user_roles: [] });
    server.route('GET', '/api/users/me', () => ({ body: { data: { id: 7, beltColor: 'Blue', user_roles: [] } } }));

    afterGraduationChange(memberId);

    await vi.waitFor(() => expect(server.requests.filter((request) => request.path === '/api/users/me')).toHaveLength(reads));
    if (reads > 0) await vi.waitFor(() => expect(useProfileStore.getState().user?.beltColor).toBe('Blue'));
    else expect(useProfileStore.getState().user?.beltColor).toBe('White');
  });
});
