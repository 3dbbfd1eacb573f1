import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ClassRecord, Occurrence } from '@/features/training/classes/recurrence/types';
import { dayNumber } from '@/features/training/classes/recurrence/wallClock';
import { dayHeader, groupByDate } from './groupByDate';
import { visibleGroups } from './enrolledItems';

const cls = (id: number, original: string, fields: Partial<ClassRecord> = {}): ClassRecord => ({ id, original_date: original, ...fields });

describe.each([
  ['Asia/Tokyo', 'America/Sao_Paulo'],
  ['America/Sao_Paulo', 'Asia/Tokyo'],
])('grouping by date in %s (device in %s)', (zone, deviceZone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = deviceZone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  it('puts each class under its local day, days ascending and starts ascending within a day', () => {
    const items = [
      cls(1, '2026-03-11T19:00:00'),
      cls(2, '2026-03-10T23:30:00'),
      cls(3, '2026-03-11T00:30:00'),
      cls(4, '2026-03-10T07:00:00'),
      // Instants with an offset land on the academy's local day, whatever the device.
      cls(5, '2026-03-11T12:00:00Z'),
    ];
    const groups = groupByDate(items, zone, 0);
    const expected =
      zone === 'Asia/Tokyo'
        ? [
            ['2026-03-10', [4, 2]],
            ['2026-03-11', [3, 1, 5]],
          ]
        : [
            ['2026-03-10', [4, 2]],
            ['2026-03-11', [3, 5, 1]],
          ];
    expect(groups.map((group) => [group.date, group.items.map((item) => item.id)])).toEqual(expected);
    expect(groups[0]?.day).toBe(dayNumber(2026, 3, 10));
  });

  it('a moved class goes under its new day; an occurrence under its start', () => {
    const moved = cls(1, '2026-03-10T19:00:00', { status: 'moved', actual_date: '2026-03-12T18:00:00' });
    const occurrence: Occurrence = {
      occurrenceKey: 'rule_3_2026-03-11',
      recurrence_rule_id: 3,
      title: 'Cours',
      description: undefined,
      start_date: '2026-03-11T00:15:00',
      end_date: '2026-03-11T01:15:00',
      duration_min: 60,
      academy_id: 4,
      isJoined: false,
      recurrence_rule: { frequency: 'daily', interval: 1, start_date: '2026-03-01T00:15:00' },
    };
    const groups = groupByDate<ClassRecord | Occurrence>([moved, occurrence], zone, 0);
    expect(groups.map((group) => group.date)).toEqual(['2026-03-11', '2026-03-12']);
  });

  it('nothing gives no groups', () => {
    expect(groupByDate([], zone)).toEqual([]);
  });
});

describe('day headers and the past', () => {
  const today = dayNumber(2026, 3, 10);

  it.each([
    ['this year', dayNumber(2026, 3, 11), 'Mercredi 11 mars'],
    ['another year', dayNumber(2027, 1, 4), 'Lundi 4 janvier 2027'],
    ['a past year', dayNumber(2025, 12, 31), 'Mercredi 31 décembre 2025'],
  ])('a day %s reads in French with a capital', (_label, day, expected) => {
    expect(dayHeader(day, today)).toBe(expected);
  });

  const groups = [-45, -31, -30, -1, 0, 3].map((offset) => ({ day: today + offset }));
  it.each([
    [0, [0, 3], true],
    [1, [-30, -1, 0, 3], true],
    [2, [-45, -31, -30, -1, 0, 3], false],
  ])('after %i presses on Past classes the list shows days %j (more past: %s)', (presses, days, morePast) => {
    const { shown, morePast: more } = visibleGroups(groups, today, presses);
    expect(shown.map((group) => group.day - today)).toEqual(days);
    expect(more).toBe(morePast);
  });
});
