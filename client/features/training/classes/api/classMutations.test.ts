import { MutationObserver, type QueryKey } from '@tanstack/react-query';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { queryClient } from '@/core/api/queryClient';
import { setAuthTokens } from '@/core/api/session';
import { inMinutes, resetClientState } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';
import { classKeys, ruleKeys } from '@/features/training/classes/api/classKeys';
import {
  cancelClassMutation,
  deleteRuleMutation,
  joinClassMutation,
  leaveClassMutation,
  materialiseMutation,
  reactivateClassMutation,
  removeAssistantMutation,
  saveRuleMutation,
  updateClassMutation,
} from '@/features/training/classes/api/classMutations';
import type { AssistantList, ClassRecord, RecurrenceRuleInput } from '@/features/training/classes/api/types';

const server = withTestServer();

// The shared cache forgets unwatched entries at once; keep them here as the screens showing them would.
beforeAll(() => queryClient.setQueryDefaults([], { gcTime: Infinity }));

function signedIn() {
  resetClientState();
  setAuthTokens('access', null, inMinutes(60));
}

// Runs a write's options against the shared cache, as its hook would.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
function run<V>(options: any, variables: V): Promise<unknown> {
  return new MutationObserver<unknown, Error, V, unknown>(queryClient, options).mutate(variables);
}

function seed(keys: readonly QueryKey[]) {
  for (const key of keys) queryClient.setQueryData(key, [{ id: 0 }]);
}

const invalidated = (key: QueryKey) => queryClient.getQueryState(key)?.isInvalidated ?? false;
const staleOf = (keys: readonly QueryKey[]) => keys.filter(invalidated);

const input: RecurrenceRuleInput = {
  title: 'Fundamentals',
  description: '',
  frequency: 'weekly',
  interval: 1,
  start_date: '2026-01-05T18:00:00.000Z',
  duration_min: 60,
  max_capacity: null,
  professor_id: null,
  address_id: null,
  required_materials: [],
  difficulty: null,
  need_subscription: false,
  sport_id: null,
  by_day: ['MO'],
};

describe('writes refresh what they make stale', () => {
  const academy4 = [
    ruleKeys.list(4),
    ruleKeys.owner(4),
    classKeys.owner(4),
    classKeys.window(4, 'a', 'b', 50),
    classKeys.window(5, 'a', 'b', 50),
    classKeys.everyAcademy(),
    classKeys.detail(4, 9),
  ];
  const otherAcademy = [ruleKeys.list(5), ruleKeys.owner(5), classKeys.owner(5), classKeys.assistants(9)];

  it.each([
    ['creating a rule', 'POST', '/api/academies/4/recurrence-rules', saveRuleMutation(), { academyId: 4, ruleId: null, input }],
    ['updating a rule', 'PUT', '/api/academies/4/recurrence-rules/3', saveRuleMutation(), { academyId: 4, ruleId: 3, input }],
    ['deleting a rule', 'DELETE', '/api/academies/4/recurrence-rules/3', deleteRuleMutation(), { academyId: 4, ruleId: 3 }],
    [
      'materialising an occurrence',
      'PUT',
      '/api/academies/4/recurrence-rules/3/classes',
      materialiseMutation(),
      { academyId: 4, ruleId: 3, classDate: '2026-01-05T18:00:00.000Z' },
    ],
  ])('%s refreshes the academy’s rules and owner lists and every class entry', async (_label, method, path, options, variables) => {
    signedIn();
    server.route(method, path, () => ({ body: { data: { id: 3 } } }));
    seed([...academy4, ...otherAcademy]);

    await run(options, variables);

    expect(staleOf(academy4)).toEqual(academy4);
    expect(staleOf(otherAcademy)).toEqual([]);
  });

  it('updating a class refreshes every class entry, its materials and every owner list, not the rules', async () => {
    signedIn();
    server.route('PUT', '/api/classes/9', () => ({ body: { data: { id: 9 } } }));
    const stale = [classKeys.detail(4, 9), classKeys.window(4, 'a', 'b', 50), classKeys.materials(9), classKeys.owner(4), classKeys.owner(5)];
    const untouched = [classKeys.materials(10), ruleKeys.list(4), ruleKeys.owner(4)];
    seed([...stale, ...untouched]);

    await run(updateClassMutation(), { classId: 9, changes: { status: 'normal', actual_date: null } });

    expect(JSON.parse(server.requests.at(-1)?.body ?? '{}')).toEqual({ status: 'normal', actual_date: null });
    expect(staleOf(stale)).toEqual(stale);
    expect(staleOf(untouched)).toEqual([]);
  });

  it('a failed rule write refreshes nothing', async () => {
    signedIn();
    server.route('POST', '/api/academies/4/recurrence-rules', () => ({ status: 422, body: { message: 'bad', errors: { until: ['x'] } } }));
    seed(academy4);

    await expect(run(saveRuleMutation(), { academyId: 4, ruleId: null, input })).rejects.toMatchObject({ status: 422 });
    expect(staleOf(academy4)).toEqual([]);
  });
});

describe('cancelling and reactivating change the owner list at once', () => {
  const ownerList: ClassRecord[] = [
    { id: 9, status: 'normal', original_date: '2026-01-05T19:00:00' },
    { id: 10, status: 'canceled', original_date: '2026-01-06T19:00:00' },
    { id: 11, status: 'canceled', original_date: '2026-01-07T19:00:00', actual_date: '2026-01-08T19:00:00' },
    { id: 12, status: 'canceled', original_date: '2026-01-09T19:00:00', actual_date: '2026-01-09T19:00:00' },
  ];
  const statusOf = (id: number) => queryClient.getQueryData<ClassRecord[]>(classKeys.owner(4))?.find((record) => record.id === id)?.status;

  it.each([
    ['cancel', cancelClassMutation, '/api/classes/9/cancel', 9, 'canceled'],
    ['reactivate', reactivateClassMutation, '/api/classes/10/reactivate', 10, 'normal'],
    ['reactivate a moved class', reactivateClassMutation, '/api/classes/11/reactivate', 11, 'moved'],
    ['reactivate a class moved back', reactivateClassMutation, '/api/classes/12/reactivate', 12, 'normal'],
  ])('%s: shown before the answer, kept on success, then refreshed', async (_label, options, path, classId, shown) => {
    signedIn();
    let seenDuringCall: unknown;
    server.route('POST', path, () => {
      seenDuringCall = statusOf(classId);
      return { status: 204 };
    });
    queryClient.setQueryData(classKeys.owner(4), ownerList);
    seed([classKeys.window(4, 'a', 'b', 50)]);

    await run(options(), { academyId: 4, classId, reason: 'Canceled by owner' });

    expect(seenDuringCall).toBe(shown);
    expect(statusOf(classId)).toBe(shown);
    expect(invalidated(classKeys.owner(4))).toBe(true);
    expect(invalidated(classKeys.window(4, 'a', 'b', 50))).toBe(true);
  });

  it.each([
    ['cancel', cancelClassMutation, '/api/classes/9/cancel', 9],
    ['reactivate', reactivateClassMutation, '/api/classes/10/reactivate', 10],
  ])('%s: a refused call puts the previous list back and still refreshes', async (_label, options, path, classId) => {
    signedIn();
    server.route('POST', path, () => ({ status: 409, body: { message: 'Conflict' } }));
    queryClient.setQueryData(classKeys.owner(4), ownerList);

    await expect(run(options(), { academyId: 4, classId, reason: 'r' })).rejects.toMatchObject({ status: 409 });

    expect(queryClient.getQueryData(classKeys.owner(4))).toEqual(ownerList);
    expect(invalidated(classKeys.owner(4))).toBe(true);
  });

  it('sends the reason of a cancel', async () => {
    signedIn();
    server.route('POST', '/api/classes/9/cancel', () => ({ status: 204 }));
    await run(cancelClassMutation(), { academyId: 4, classId: 9, reason: 'Canceled by owner' });
    expect(JSON.parse(server.requests[0]?.body ?? '{}')).toEqual({ reason: 'Canceled by owner' });
  });
});

describe('removing an assistant', () => {
  const cached: AssistantList = { assistants: [{ userId: 5 }, { userId: 6 }], total: 2 };

  it('drops them at once, and refreshes the list after the answer', async () => {
    signedIn();
    let seenDuringCall: unknown;
    server.route('DELETE', '/api/classes/9/assistant-professors/5', () => {
      seenDuringCall = queryClient.getQueryData(classKeys.assistants(9));
      return { status: 204 };
    });
    queryClient.setQueryData(classKeys.assistants(9), cached);

    await run(removeAssistantMutation(), { classId: 9, userId: 5 });

    expect(seenDuringCall).toEqual({ assistants: [{ userId: 6 }], total: 1 });
    expect(invalidated(classKeys.assistants(9))).toBe(true);
  });

  it('puts the list back when the call fails', async () => {
    signedIn();
    server.route('DELETE', '/api/classes/9/assistant-professors/5', () => ({ status: 403, body: { message: 'Forbidden' } }));
    queryClient.setQueryData(classKeys.assistants(9), cached);

    await expect(run(removeAssistantMutation(), { classId: 9, userId: 5 })).rejects.toMatchObject({ status: 403 });

    expect(queryClient.getQueryData(classKeys.assistants(9))).toEqual(cached);
  });

  it('leaves the total alone for a user who was not listed', async () => {
    signedIn();
    let seenDuringCall: unknown;
    server.route('DELETE', '/api/classes/9/assistant-professors/7', () => {
      seenDuringCall = queryClient.getQueryData(classKeys.assistants(9));
      return { status: 204 };
    });
    queryClient.setQueryData(classKeys.assistants(9), cached);
    await run(removeAssistantMutation(), { classId: 9, userId: 7 });
    expect(seenDuringCall).toEqual(cached);
  });
});

// Device zones east and west of UTC: the cached lists must not depend on them.
describe.each(['Asia/Tokyo', 'America/Sao_Paulo'])('joining on a device in %s', (deviceZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  const windowKey = classKeys.window(4, '2026-01-04T23:00:00.000Z', '2026-01-05T22:59:59.999Z', 100);
  const monthKey = classKeys.window(4, '2025-12-25T23:00:00.000Z', '2026-02-07T22:59:59.999Z', 200);
  const otherWindow = classKeys.window(4, '2026-03-01T23:00:00.000Z', '2026-03-02T22:59:59.999Z', 100);
  const day: ClassRecord[] = [
    { id: 9, original_date: '2026-01-05T19:00:00', is_enrolled: false, enrollment_status: null },
    { id: 10, original_date: '2026-01-05T20:00:00', is_enrolled: false },
  ];
  const month: ClassRecord[] = [{ id: 9, original_date: '2026-01-05T19:00:00', is_enrolled: true, enrollment_status: 'canceled' }];
  const elsewhere: ClassRecord[] = [{ id: 11, original_date: '2026-03-02T19:00:00' }];
  const detail: ClassRecord = { id: 9, original_date: '2026-01-05T19:00:00', is_enrolled: false };

  function seedLists() {
    queryClient.setQueryData(windowKey, day);
    queryClient.setQueryData(monthKey, month);
    queryClient.setQueryData(otherWindow, elsewhere);
    queryClient.setQueryData(classKeys.detail(4, 9), detail);
  }

  const enrolmentIn = (key: QueryKey) => {
    const data = queryClient.getQueryData<ClassRecord[] | ClassRecord>(key);
    const record = Array.isArray(data) ? data.find((entry) => entry.id === 9) : data;
    return [record?.is_enrolled, record?.enrollment_status];
  };

  it('the class shows booked in every cached list and its own entry before the answer, then all are refreshed', async () => {
    signedIn();
    let seenDuringCall: unknown[] = [];
    server.route('POST', '/api/classes/9/join', () => {
      seenDuringCall = [windowKey, monthKey, classKeys.detail(4, 9)].map(enrolmentIn);
      return { status: 204 };
    });
    seedLists();

    await run(joinClassMutation(), { classId: 9 });

    expect(seenDuringCall).toEqual([
      [true, 'booked'],
      [true, 'booked'],
      [true, 'booked'],
    ]);
    expect(queryClient.getQueryData<ClassRecord[]>(windowKey)?.[1]).toEqual(day[1]);
    expect(queryClient.getQueryData(otherWindow)).toBe(elsewhere);
    expect(staleOf([windowKey, monthKey, otherWindow, classKeys.detail(4, 9)])).toHaveLength(4);
  });

  it.each([
    ['full', 409, 'Class is full'],
    ['needing a subscription', 403, 'Subscription required'],
    ['that has ended', 409, 'Class has ended'],
  ])('a refused join of a class %s puts every list back as it was', async (_label, status, message) => {
    signedIn();
    server.route('POST', '/api/classes/9/join', () => ({ status, body: { message } }));
    seedLists();

    await expect(run(joinClassMutation(), { classId: 9 })).rejects.toMatchObject({ status });

    expect(queryClient.getQueryData(windowKey)).toEqual(day);
    expect(queryClient.getQueryData(monthKey)).toEqual(month);
    expect(queryClient.getQueryData(classKeys.detail(4, 9))).toEqual(detail);
  });

  it('leaving changes nothing before the answer and refreshes the class lists after it', async () => {
    signedIn();
    let seenDuringCall: unknown;
    server.route('POST', '/api/classes/9/leave', () => {
      seenDuringCall = enrolmentIn(monthKey);
      return { status: 204 };
    });
    seedLists();
    queryClient.setQueryData(classKeys.owner(4), []);

    await run(leaveClassMutation(), { classId: 9 });

    expect(seenDuringCall).toEqual([true, 'canceled']);
    expect(invalidated(windowKey)).toBe(true);
    expect(invalidated(classKeys.owner(4))).toBe(false);
  });
});
