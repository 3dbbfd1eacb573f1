import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '@/core/i18n/i18n';
import { useAlertStore } from '@/core/ui/alertStore';
import { describeJoinFailure } from '@/features/academy/joinAcademy';

beforeAll(async () => {
  await i18n.changeLanguage('en');
});
beforeEach(() => useAlertStore.setState({ queue: [] }));

describe('where a join failure is shown', () => {
  it.each([
    [{ status: 400, message: 'Bad request' }, { kind: 'inline', message: 'Invalid code. Check the code with your professor.' }],
    [{ status: 404, message: 'Invalid code' }, { kind: 'inline', message: 'Invalid code. Check the code with your professor.' }],
    [{ status: 409, message: 'Already a member' }, { kind: 'alert', message: 'You are already a member of an academy.' }],
  ])('%o', (error, expected) => {
    expect(describeJoinFailure(error)).toEqual(expected);
    expect(useAlertStore.getState().queue).toHaveLength(0);
  });

  it('shows the inactive-academy alert for a 403 asking for the academy subscription', () => {
    const failure = describeJoinFailure({ status: 403, message: 'x', errors: { code: 'academy_subscription_required' } });
    expect(failure).toEqual({ kind: 'handled' });
    expect(useAlertStore.getState().queue[0]?.title).toBe('Academy inactive');
  });

  it('shows any other 403 in an alert', () => {
    expect(describeJoinFailure({ status: 403, message: 'Forbidden' }).kind).toBe('alert');
  });
});
