import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';
import { instantOfText } from '@/features/training/classes/recurrence/wallClock';
import { filterBySubscription, hasActiveSubscriptionForRule, subscribedRuleIds, type SubscriptionCoverageSource } from './subscriptionFilter';

const product = (...ruleIds: number[]) => ({ recurrence_rules: ruleIds.map((id) => ({ id })) });

describe.each([
  ['Asia/Tokyo', 'America/Sao_Paulo'],
  ['America/Sao_Paulo', 'Asia/Tokyo'],
])('subscriptions and the schedule in %s (device in %s)', (zone, deviceZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  const now = instantOfText('2026-03-10T12:00:00', zone)!;
  const iso = (instant: number) => new Date(instant).toISOString();
  const subscriptions: SubscriptionCoverageSource[] = [
    { status: 'active', product: product(1) }, // no end: runs
    { status: 'active', ends_at: null, product: product(2) },
    { status: 'active', ends_at: iso(now + 60_000), product: product(3) },
    { status: 'active', ends_at: iso(now - 24 * 3_600_000), product: product(4) }, // ended yesterday
    { status: 'expired', product: product(5) },
    { status: 'past_due', product: product(6) },
    { status: 'canceled', ends_at: iso(now + 86_400_000), product: product(7) },
    { status: 'active', product: { recurrence_rules: null } },
    { status: 'active' },
  ];

  it('the subscribed rules are those of active subscriptions without an end or not ended yet', () => {
    expect([...subscribedRuleIds(subscriptions, now)].sort()).toEqual([1, 2, 3]);
  });

  it.each([
    [1, true],
    [3, true],
    [4, false],
    [5, false],
    [8, false],
  ])('a subscription covers rule %i: %s', (ruleId, covered) => {
    expect(hasActiveSubscriptionForRule(subscriptions, ruleId, now)).toBe(covered);
  });

  it('My courses keeps free classes and occurrences, subscribed ones and every competition', () => {
    const stored = (id: number, ruleId: number | null, needs: boolean | undefined, rule?: object) =>
      ({ id, isJoined: true, recurrence_rule_id: ruleId, need_subscription: needs, recurrence_rule: rule, original_date: '2026-03-10T19:00:00' }) as ScheduleItem;
    const occurrence = (ruleId: number, needs: boolean) =>
      ({
        occurrenceKey: `rule_${ruleId}_2026-03-10`,
        recurrence_rule_id: ruleId,
        isJoined: false,
        start_date: '2026-03-10T19:00:00',
        end_date: '2026-03-10T20:00:00',
        recurrence_rule: { id: ruleId, need_subscription: needs },
      }) as unknown as ScheduleItem;
    const items: object[] = [
      stored(10, 1, true), // subscribed
      stored(11, 4, true), // rule of an ended subscription
      stored(12, 9, false), // free
      stored(13, null, true), // a one-off class that needs a subscription: no rule can cover it
      stored(14, 9, undefined, { need_subscription: true }), // the rule's flag when the class has none
      stored(15, 9, undefined),
      occurrence(2, true),
      occurrence(5, true),
      occurrence(9, false),
      { id: 1, name: 'Open', date: '2026-03-10' },
    ];
    const kept = filterBySubscription(items, subscribedRuleIds(subscriptions, now));
    expect(kept.map((item) => ('occurrenceKey' in item ? (item as { occurrenceKey: string }).occurrenceKey : (item as { id: number }).id))).toEqual([
      10,
      12,
      15,
      'rule_2_2026-03-10',
      'rule_9_2026-03-10',
      1,
    ]);
  });
});

describe('a bare end date', () => {
  it('covers the whole of that day and not the next', () => {
    const sub = [{ status: 'active', ends_at: '2026-03-10', product: product(1) }];
    expect(hasActiveSubscriptionForRule(sub, 1, Date.UTC(2026, 2, 10, 20))).toBe(true);
    expect(hasActiveSubscriptionForRule(sub, 1, Date.UTC(2026, 2, 11, 1))).toBe(false);
  });
});
