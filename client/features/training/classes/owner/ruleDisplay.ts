import type { MemberSummary } from '@/features/training/classes/owner/memberNames';
import { startMinutes } from '@/features/training/classes/owner/ruleOrder';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

interface SportName {
  id: number;
  name: string;
  slug: string;
}

const pad2 = (n: number) => String(n).padStart(2, '0');
const clock = (minutes: number) => `${pad2(Math.floor(minutes / 60) % 24)}:${pad2(minutes % 60)}`;

/**
 * The rule with the names its cards and table show: `professor.name` and
 * `sport.{name, slug}`, which the table's sort reads too.
 */
export function withNames(rule: RecurrenceRule, members: ReadonlyMap<number, MemberSummary>, sports: readonly SportName[]): RecurrenceRule {
  const professor = typeof rule.professor_id === 'number' ? members.get(rule.professor_id) : undefined;
  const sport = sports.find((candidate) => candidate.id === rule.sport_id);
  return {
    ...rule,
    professor: professor ? { name: professor.name } : undefined,
    sport: sport ? { name: sport.name, slug: sport.slug } : undefined,
  };
}

/** "19:00 - 20:30": the start in the academy's zone and the end after the duration. */
export function ruleTimeRange(rule: RecurrenceRule, zone: string): string {
  const start = startMinutes(rule, zone);
  if (start === undefined) return '';
  const duration = typeof rule.duration_min === 'number' ? rule.duration_min : 0;
  return `${clock(start)} - ${clock(start + duration)}`;
}

/** The assistants' names, in the rule's order, those not found left out. */
export function assistantNames(rule: RecurrenceRule, members: ReadonlyMap<number, MemberSummary>): string[] {
  const ids = Array.isArray(rule.assistant_ids) ? (rule.assistant_ids as unknown[]) : [];
  return ids.flatMap((id) => {
    const name = typeof id === 'number' ? members.get(id)?.name : undefined;
    return name ? [name] : [];
  });
}

export const nameOf = (value: unknown): string =>
  typeof value === 'object' && value !== null && typeof (value as { name?: unknown }).name === 'string' ? (value as { name: string }).name : '';
