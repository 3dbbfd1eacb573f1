import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dayOf, isoDay, monthGrid, weekdayOf } from '@/core/calendar/calendarDays';
import { zonedDay, zonedWindow } from '@/core/calendar/zonedDays';
import { agendaWindow, shownDays } from './agendaWindow';
import { effectiveMode, movePeriod } from './viewMode';

const day = (text: string) => dayOf(Number(text.slice(0, 4)), Number(text.slice(5, 7)), Number(text.slice(8, 10)));

describe('moving the agenda a period at a time', () => {
  it.each([
    ['day', '2026-03-01', -1, '2026-02-28'],
    ['week', '2026-12-30', 1, '2027-01-06'],
    ['month', '2026-01-31', 1, '2026-02-28'],
    ['month', '2024-03-31', -1, '2024-02-29'],
    ['month', '2026-12-15', 1, '2027-01-15'],
  ] as const)('%s from %s by %i gives %s', (mode, from, step, expected) => {
    expect(isoDay(movePeriod(mode, day(from), step))).toBe(expected);
  });

  it('shows week mode to staff until they pick a mode, then the stored one', () => {
    expect(effectiveMode('day', false, true)).toBe('week');
    expect(effectiveMode('day', undefined, false)).toBe('day');
    expect(effectiveMode('month', true, true)).toBe('month');
    expect(effectiveMode('agenda', true, false)).toBe('day');
  });
});

describe('the month grid', () => {
  it.each([
    ['2027-02-10', 4, '2027-02-01', '2027-02-28'], // February 2027 starts on a Monday and ends on a Sunday
    ['2026-03-10', 6, '2026-02-23', '2026-04-05'],
    ['2026-12-31', 5, '2026-11-30', '2027-01-03'],
  ])('of %s has %i Monday-first weeks from %s to %s', (anchor, rows, first, last) => {
    const grid = monthGrid(day(anchor));
    expect(grid).toHaveLength(rows);
    expect(isoDay(grid[0]![0]!)).toBe(first);
    expect(isoDay(grid.at(-1)![6]!)).toBe(last);
    expect(grid.every((row) => weekdayOf(row[0]!) === 0)).toBe(true);
    expect(shownDays('month', day(anchor))).toHaveLength(rows * 7);
  });

  it('loads a week on either side of the month, 200 a page', () => {
    const window = agendaWindow('month', day('2026-03-10'));
    expect([isoDay(window.firstDay), isoDay(window.lastDay), window.perPage]).toEqual(['2026-02-22', '2026-04-07', 200]);
  });
});

// The window is the academy's local days, sent as UTC instants.
describe.each([
  ['Asia/Tokyo', '2026-03-09T15:00:00.000Z', '2026-03-10T14:59:59.999Z', '2026-03-15T14:59:59.999Z'],
  ['America/Sao_Paulo', '2026-03-10T03:00:00.000Z', '2026-03-11T02:59:59.999Z', '2026-03-16T02:59:59.999Z'],
])('the window of an academy in %s', (zone, dayStart, dayEnd, weekEnd) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone === 'Asia/Tokyo' ? 'America/Sao_Paulo' : 'Asia/Tokyo'; // the device elsewhere
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  it('sends the local day’s bounds in day mode and Monday to Sunday in week mode', () => {
    const tuesday = day('2026-03-10');
    const dayWindow = agendaWindow('day', tuesday);
    expect(zonedWindow(dayWindow.firstDay, dayWindow.lastDay, zone)).toEqual({ start: dayStart, end: dayEnd });
    const weekWindow = agendaWindow('week', tuesday);
    expect(isoDay(weekWindow.firstDay)).toBe('2026-03-09');
    expect(zonedWindow(weekWindow.firstDay, weekWindow.lastDay, zone).end).toBe(weekEnd);
    expect(zonedDay(Date.parse(dayStart), zone)).toBe(tuesday);
    expect(zonedDay(Date.parse(dayStart) - 1, zone)).toBe(tuesday - 1);
  });
});

describe('local days across a change of offset', () => {
  it.each([
    ['Europe/Paris', '2026-03-29', '2026-03-28T23:00:00.000Z', '2026-03-29T21:59:59.999Z'],
    ['America/New_York', '2026-11-01', '2026-11-01T04:00:00.000Z', '2026-11-02T04:59:59.999Z'],
  ])('%s on %s runs from %s to %s', (zone, date, start, end) => {
    expect(zonedWindow(day(date), day(date), zone)).toEqual({ start, end });
    // The hour after the change reads the new offset.
    expect(zonedDay(Date.parse(end), zone)).toBe(day(date));
    expect(zonedDay(Date.parse(end) + 1, zone)).toBe(day(date) + 1);
  });
});
