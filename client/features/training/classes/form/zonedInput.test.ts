import { describe, expect, it } from 'vitest';
import { fromDateTimeField, monthOf, todayIn, toDateTimeField } from '@/features/training/classes/form/zonedInput';

describe("date fields in the academy's zone", () => {
  it.each([
    ['Europe/Paris', '2026-01-15T19:00', '2026-01-15T18:00:00.000Z'],
    ['Europe/Paris', '2026-07-15T19:00', '2026-07-15T17:00:00.000Z'],
    ['America/New_York', '2026-01-15T19:00', '2026-01-16T00:00:00.000Z'],
    ['Asia/Tokyo', '2026-01-01T08:30', '2025-12-31T23:30:00.000Z'],
  ])('in %s, %s typed is %s', (zone, typed, instant) => {
    expect(fromDateTimeField(typed, zone)).toBe(instant);
    expect(toDateTimeField(instant, zone)).toBe(typed);
  });

  it('takes nothing from an empty or malformed field', () => {
    expect(fromDateTimeField('', 'Europe/Paris')).toBeNull();
    expect(fromDateTimeField('2026-02-30T10:00', 'Europe/Paris')).toBeNull();
    expect(toDateTimeField(null, 'Europe/Paris')).toBe('');
  });

  it("names today and a start's month as the academy sees them", () => {
    const lateEvening = new Date('2026-01-31T23:30:00Z');
    expect(todayIn('Europe/Paris', lateEvening)).toBe('2026-02-01');
    expect(todayIn('America/New_York', lateEvening)).toBe('2026-01-31');
    expect(monthOf('2026-01-31T23:30:00Z', 'Europe/Paris')).toEqual([2026, 2]);
  });
});
