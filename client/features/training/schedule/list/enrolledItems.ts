// What the enrolled list holds: the classes the viewer is booked in, teaches or assists.
import type { Class } from '@/features/training/classes/api/types';

type Loose = Record<string, unknown>;
const idOf = (value: unknown): unknown => (typeof value === 'object' && value !== null ? (value as Loose).id : undefined);

/** Booked (a canceled booking does not count), the professor, or one of the assistants. */
export function isViewersClass(record: Class, viewerId: number): boolean {
  if (record.is_enrolled === true && record.enrollment_status !== 'canceled') return true;
  if ((record.professor_id ?? idOf(record.professor)) === viewerId) return true;
  return Array.isArray(record.assistants) && record.assistants.some((assistant) => assistant?.id === viewerId);
}

/** Days of the past revealed by each press on "Past classes". */
export const PAST_DAYS_PER_PRESS = 30;

/**
 * The groups shown: from today, plus `pastPresses` × 30 days before it; and
 * whether hidden past groups remain.
 */
export function visibleGroups<G extends { day: number }>(groups: readonly G[], today: number, pastPresses: number): { shown: G[]; morePast: boolean } {
  const firstDay = today - pastPresses * PAST_DAYS_PER_PRESS;
  const shown = groups.filter((group) => group.day >= firstDay);
  return { shown, morePast: shown.length < groups.length };
}
