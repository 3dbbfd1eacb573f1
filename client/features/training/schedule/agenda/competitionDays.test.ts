import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dayOf } from '@/core/calendar/calendarDays';
import { competitionsByDay } from './competitionDays';

describe.each(['Asia/Tokyo', 'America/Sao_Paulo'])('competitions by local day in %s', (zone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  const monday = dayOf(2026, 3, 9);
  const sunday = monday + 6;
  const twoDays = { id: 1, name: 'Open', date: '2026-03-14', endDate: '2026-03-16' };
  const oneDay = { id: 2, name: 'Cup', date: '2026-03-10T00:00:00Z' };

  it('covers each day from its date to its end date inside the window, each competition once', () => {
    const byDay = competitionsByDay([[twoDays, oneDay], [twoDays]], monday, sunday, zone, Date.UTC(2026, 2, 1));
    const ids = (day: number) => (byDay.get(day) ?? []).map((entry) => entry.competition.id);
    expect(ids(monday + 1)).toEqual([2]);
    expect(ids(monday + 5)).toEqual([1]);
    expect(ids(sunday)).toEqual([1]);
    expect(ids(monday + 2)).toEqual([]);
    expect([...byDay.keys()].every((day) => day >= monday && day <= sunday)).toBe(true);
  });

  it('is over once the end of its last local day has gone by', () => {
    // Midnight after 16 March in the academy's zone, as a UTC instant.
    const offsetHours = zone === 'Asia/Tokyo' ? 9 : -3;
    const endOfLastDay = Date.UTC(2026, 2, 17) - offsetHours * 3_600_000;
    const before = competitionsByDay([[twoDays]], monday, sunday, zone, endOfLastDay - 1);
    const after = competitionsByDay([[twoDays]], monday, sunday, zone, endOfLastDay);
    expect(before.get(sunday)![0]!.over).toBe(false);
    expect(after.get(sunday)![0]!.over).toBe(true);
  });
});
