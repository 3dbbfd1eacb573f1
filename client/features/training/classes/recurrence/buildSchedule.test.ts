import { describe, expect, it } from 'vitest';
import { buildSchedule } from './buildSchedule';
import type { ClassRecord, RecurrenceRule } from './types';

const from = new Date('2026-03-01T00:00:00Z');
const to = new Date('2026-03-08T00:00:00Z');
const classes: ClassRecord[] = [
  { id: 2, title: 'Later', original_date: '2026-03-05T18:00:00Z' },
  { id: 1, title: 'Earlier', original_date: '2026-03-03T18:00:00Z' },
];

describe('buildSchedule', () => {
  it('shows the stored classes as they come when the academy has no rules', () => {
    expect(buildSchedule([], classes, from, to, 'Europe/Paris')).toEqual(classes.map((c) => ({ ...c, isJoined: true })));
  });

  it('merges every rule’s occurrences with the classes, by date', () => {
    const rules: RecurrenceRule[] = [
      { id: 7, frequency: 'weekly', interval: 1, start_date: '2026-03-02T19:00:00', by_day: ['MO'] },
      { id: 8, frequency: 'weekly', interval: 1, start_date: '2026-03-04T12:00:00', by_day: ['WE'] },
    ];
    const items = buildSchedule(rules, classes, from, to, 'Europe/Paris');
    expect(items.map((item) => (item.isJoined ? `class ${item.id}` : item.occurrenceKey))).toEqual([
      'rule_7_2026-03-02',
      'class 1',
      'rule_8_2026-03-04',
      'class 2',
    ]);
  });
});
