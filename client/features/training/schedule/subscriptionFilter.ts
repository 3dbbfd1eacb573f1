// Which rules the viewer's running subscriptions include, and the schedule
// items a "my courses" view keeps.
import { isOccurrence, isStoredClass } from '@/features/training/classes/recurrence/scheduleItems';

/** A subscription as the service sends it; only what coverage needs. */
export interface SubscriptionCoverageSource {
  status?: string;
  /** No end date: the subscription does not run out. */
  ends_at?: string | null;
  product?: { recurrence_rules?: readonly { id?: number }[] | null } | null;
}

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;
const DAY_MS = 86_400_000;

/** When a subscription stops covering: a bare date covers that whole day. */
function endInstant(endsAt: string): number {
  const instant = Date.parse(endsAt);
  return DATE_ONLY.test(endsAt) ? instant + DAY_MS - 1 : instant;
}

/** Active, and its end (if any) not gone by. */
export function isRunningSubscription(subscription: SubscriptionCoverageSource, now: number): boolean {
  if (subscription.status !== 'active') return false;
  const endsAt = subscription.ends_at;
  if (endsAt === undefined || endsAt === null || endsAt === '') return true;
  const end = endInstant(endsAt);
  return Number.isNaN(end) || end >= now;
}

function ruleIdsOf(subscription: SubscriptionCoverageSource): number[] {
  const rules = subscription.product?.recurrence_rules;
  return Array.isArray(rules) ? rules.flatMap((rule) => (typeof rule?.id === 'number' ? [rule.id] : [])) : [];
}

/** The rules included by the products of the viewer's running subscriptions. */
export function subscribedRuleIds(subscriptions: readonly SubscriptionCoverageSource[], now: number): Set<number> {
  return new Set(subscriptions.filter((subscription) => isRunningSubscription(subscription, now)).flatMap(ruleIdsOf));
}

/** Whether one running subscription includes the rule. */
export function hasActiveSubscriptionForRule(subscriptions: readonly SubscriptionCoverageSource[], ruleId: number, now: number): boolean {
  return subscriptions.some((subscription) => isRunningSubscription(subscription, now) && ruleIdsOf(subscription).includes(ruleId));
}

type Loose = Record<string, unknown>;
const ruleOf = (item: Loose): Loose | undefined =>
  typeof item.recurrence_rule === 'object' && item.recurrence_rule !== null ? (item.recurrence_rule as Loose) : undefined;

/** Whether joining the item asks for a subscription: the class's own flag, else its rule's. */
export function needsSubscription(item: object): boolean {
  const record = item as Loose;
  if (isOccurrence(item)) return ruleOf(record)?.need_subscription === true;
  const own = record.need_subscription;
  return typeof own === 'boolean' ? own : ruleOf(record)?.need_subscription === true;
}

/** The rule an item belongs to, when it has one. */
function ruleIdOf(item: object): number | undefined {
  const id = (item as Loose).recurrence_rule_id;
  return typeof id === 'number' ? id : undefined;
}

/**
 * What "my courses" keeps: classes and occurrences that need no subscription
 * or whose rule is subscribed, and everything else (competitions, workshops).
 */
export function filterBySubscription<T extends object>(items: readonly T[], ruleIds: ReadonlySet<number>): T[] {
  return items.filter((item) => {
    if (!isOccurrence(item) && !isStoredClass(item)) return true;
    if (!needsSubscription(item)) return true;
    const ruleId = ruleIdOf(item);
    return ruleId !== undefined && ruleIds.has(ruleId);
  });
}
