import { ownerClassInstant } from '@/features/training/classes/owner/classFilters';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';

export type RuleClassesChip = 'all' | 'future' | 'past';

/** Upcoming: not before now; past: before now. A class without a readable date is only under "all". */
export function classesUnderChip(classes: readonly ClassRecord[], chip: RuleClassesChip, now: Date, zone: string): ClassRecord[] {
  if (chip === 'all') return [...classes];
  return classes.filter((record) => {
    const at = ownerClassInstant(record, zone);
    if (at === undefined) return false;
    return chip === 'future' ? at >= now.getTime() : at < now.getTime();
  });
}

/** The count on each chip. */
export function chipCounts(classes: readonly ClassRecord[], now: Date, zone: string): Record<RuleClassesChip, number> {
  return {
    all: classes.length,
    future: classesUnderChip(classes, 'future', now, zone).length,
    past: classesUnderChip(classes, 'past', now, zone).length,
  };
}
