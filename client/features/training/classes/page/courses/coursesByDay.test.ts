import { describe, expect, it } from 'vitest';
import { groupCoursesByDay, isToday } from '@/features/training/classes/page/courses/coursesByDay';

describe('groupCoursesByDay', () => {
  it('groups by the local day of the start, days and classes ascending, east and west of UTC', () => {
    const records = [
      { id: 1, start_time: '2026-03-11T00:30:00Z' },
      { id: 2, start_time: '2026-03-10T23:30:00Z' },
      { id: 3, original_date: '2026-03-10T18:00:00Z' },
      { id: 4, title: 'no date' },
    ];
    const days = (zone: string) => groupCoursesByDay(records, zone).map((day) => day.classes.map((entry) => entry.record.id));
    // Tokyo (UTC+9): 18:00Z is 03:00 on the 11th, 23:30Z and 00:30Z fall later that morning.
    expect(days('Asia/Tokyo')).toEqual([[3, 2, 1]]);
    // New York (UTC-4 since the 8th): all three on the evening of the 10th.
    expect(days('America/New_York')).toEqual([[3, 2, 1]]);
    // Paris (UTC+1): 18:00Z is 19:00 on the 10th; 23:30Z is already 00:30 on the 11th.
    expect(days('Europe/Paris')).toEqual([[3], [2, 1]]);
  });

  it('takes the end from end_time, else from the duration', () => {
    const [day] = groupCoursesByDay(
      [
        { id: 1, start_time: '2026-03-10T18:00:00Z', end_time: '2026-03-10T19:30:00Z' },
        { id: 2, original_date: '2026-03-10T20:00:00Z', duration_min: 60 },
        { id: 3, original_date: '2026-03-10T21:00:00Z' },
      ],
      'UTC',
    );
    expect(day?.classes.map((entry) => entry.end && new Date(entry.end).toISOString())).toEqual([
      '2026-03-10T19:30:00.000Z',
      '2026-03-10T21:00:00.000Z',
      undefined,
    ]);
  });

  it('tells today in the zone', () => {
    const now = Date.parse('2026-03-10T23:30:00Z');
    expect(isToday(Date.parse('2026-03-10T12:00:00Z'), 'America/Los_Angeles', now)).toBe(true);
    expect(isToday(Date.parse('2026-03-10T12:00:00Z'), 'Asia/Tokyo', now)).toBe(false);
  });
});
