import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dayOf, weekDays } from '@/core/calendar/calendarDays';
import { storedClass } from './agendaTestItems';
import { entriesByDay, type GridEntry } from './gridEntries';
import { dayColumnWidth, busiestColumns, titleSize } from './gridGeometry';
import { boxOf, hourRange, layoutEvents } from './layoutEvents';
import type { ScheduleItem } from '@/features/training/classes/recurrence/types';

// The academy's zone and the device's: one east of UTC, one west.
describe.each(['Asia/Tokyo', 'America/Sao_Paulo'])('the week grid of an academy in %s', (zone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  const week = weekDays(dayOf(2026, 3, 11)); // Monday 9 March – Sunday 15 March 2026
  const monday = week[0]!;
  const wednesday = week[2]!;
  const thursday = week[3]!;
  const sunday = week[6]!;
  const place = (items: ScheduleItem[]) => entriesByDay(items, zone, monday, sunday, true);
  const allEntries = (byDay: Map<number, GridEntry[]>) => [...byDay.values()].flat();

  it('draws a 23:00–01:00 class until midnight on its day and again from 00:00 to 01:00 the next day', () => {
    const late = storedClass('2026-03-11T23:00:00', 120);
    const byDay = place([late, storedClass('2026-03-15T23:30:00', 60)]);
    const [first] = byDay.get(wednesday)!;
    const [next] = byDay.get(thursday)!;
    expect(first).toMatchObject({ continuation: false, item: late });
    expect(next).toMatchObject({ continuation: true, item: late });
    // Sunday's late class has no next day inside the week.
    expect(allEntries(byDay)).toHaveLength(3);

    const range = hourRange(allEntries(byDay));
    expect(range).toEqual({ first: 0, last: 24 });
    const [placedFirst] = layoutEvents([first!]);
    const [placedNext] = layoutEvents([next!]);
    expect(boxOf(placedFirst!, range, 100)).toMatchObject({ top: 23 * 80, height: 80 });
    expect(boxOf(placedNext!, range, 100)).toMatchObject({ top: 0, height: 80 });
  });

  it('puts a class at 00:30 local time under its own local day', () => {
    const early = storedClass('2026-03-12T00:30:00', 60);
    const byDay = place([early]);
    expect(byDay.get(thursday)!.map((entry) => entry.item)).toEqual([early]);
    expect(hourRange(byDay.get(thursday)!)).toEqual({ first: 0, last: 2 });
  });

  it('opens three columns for three overlapping classes and widens narrow columns by 30 pixels each', () => {
    const items = [
      storedClass('2026-03-10T18:00:00', 120),
      storedClass('2026-03-10T18:30:00', 90),
      storedClass('2026-03-10T19:00:00', 60),
      storedClass('2026-03-10T20:00:00', 30), // starts as the group ends: a group of its own
      storedClass('2026-03-13T18:00:00', 60),
    ];
    const byDay = place(items);
    const tuesday = layoutEvents(byDay.get(week[1]!)!);
    expect(tuesday.map(({ column, columns }) => [column, columns])).toEqual([
      [0, 3],
      [1, 3],
      [2, 3],
      [0, 1],
    ]);
    const days = week.map((day) => layoutEvents(byDay.get(day)!));
    const busiest = busiestColumns(days);
    expect(busiest).toBe(3);
    expect(titleSize(busiest)).toBe(11);
    expect(dayColumnWidth({ windowWidth: 767, availableWidth: 767, dayCount: 7, busiest, hasCompetitions: false })).toBe(190);
    expect(dayColumnWidth({ windowWidth: 767, availableWidth: 767, dayCount: 7, busiest: 1, hasCompetitions: false })).toBe(100);
    expect(dayColumnWidth({ windowWidth: 1400, availableWidth: 1160, dayCount: 7, busiest, hasCompetitions: false })).toBe(158);

    const range = hourRange(allEntries(byDay));
    expect(range).toEqual({ first: 18, last: 21 });
    const third = boxOf(tuesday[2]!, range, 190);
    expect(third.left).toBeCloseTo(2 + (2 * 186) / 3);
    expect(third.width).toBeCloseTo(186 / 3 - 2);
    expect(third).toMatchObject({ top: 80, height: 80 });
  });

  it('gives a short class at least 30 pixels and clips a box to the grid', () => {
    const short = storedClass('2026-03-09T10:00:00', 10);
    const [placed] = layoutEvents(place([short]).get(monday)!);
    expect(boxOf(placed!, { first: 6, last: 22 }, 100)).toMatchObject({ top: 320, height: 30, left: 2, width: 94 });
    const long = storedClass('2026-03-09T21:00:00', 180);
    const [clipped] = layoutEvents(place([long]).get(monday)!);
    expect(boxOf(clipped!, { first: 6, last: 22 }, 100).height).toBe(80);
  });

  it('spans 06:00 to 22:00 without classes and ends at a full hour, at least 01:00', () => {
    expect(hourRange([])).toEqual({ first: 6, last: 22 });
    const byDay = place([storedClass('2026-03-09T00:00:00', 30), storedClass('2026-03-09T09:00:00', 60)]);
    expect(hourRange(byDay.get(monday)!)).toEqual({ first: 0, last: 10 });
    expect(titleSize(1)).toBe(12);
    expect(titleSize(4)).toBe(10);
  });
});
