import { describe, expect, it } from 'vitest';
import { chipCounts, classesUnderChip } from '@/features/training/classes/owner/ruleClasses';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';

const PARIS = 'Europe/Paris';
const now = new Date('2026-03-10T18:00:00.000Z');
const classes: ClassRecord[] = [
  { id: 1, original_date: '2026-03-09T19:00:00' },
  // Exactly now (19:00 in Paris) counts as upcoming.
  { id: 2, original_date: '2026-03-10T19:00:00' },
  // Scheduled in the past, moved ahead: upcoming.
  { id: 3, status: 'moved', original_date: '2026-03-01T19:00:00', actual_date: '2026-03-12T19:00:00' },
  { id: 4, original_date: 'unknown' },
];

describe('a rule’s classes by chip', () => {
  it.each([
    ['all', [1, 2, 3, 4]],
    ['future', [2, 3]],
    ['past', [1]],
  ] as const)('%s', (chip, expected) => {
    expect(classesUnderChip(classes, chip, now, PARIS).map((record) => record.id)).toEqual(expected);
  });

  it('counts each chip', () => {
    expect(chipCounts(classes, now, PARIS)).toEqual({ all: 4, future: 2, past: 1 });
  });
});
