import { describe, expect, it } from 'vitest';
import { formatHoursDisplay, formatHoursFromMinutesOrHours, formatHoursOptional, formatHoursSimple } from './hoursTexts';

describe('hours texts', () => {
  it.each([
    [1.5, '1h30', '1h30 (1.5)'],
    [2, '2h', '2h (2)'],
    [0.25, '0h15', '0h15 (0.25)'],
    [1.3333, '1h20', '1h20 (1.33)'],
    [1.999, '2h', '2h (2)'],
    [10.05, '10h03', '10h03 (10.05)'],
  ])('%s hours', (hours, simple, display) => {
    expect(formatHoursSimple(hours)).toBe(simple);
    expect(formatHoursDisplay(hours)).toBe(display);
  });

  it('shows nothing for no or zero hours', () => {
    expect([formatHoursOptional(undefined), formatHoursOptional(null), formatHoursOptional(0), formatHoursOptional(1.5)]).toEqual(['', '', '', '1h30 (1.5)']);
  });

  it('prefers a minute count, then hours, then 0h', () => {
    expect(formatHoursFromMinutesOrHours(95, 3)).toBe('1h35');
    expect(formatHoursFromMinutesOrHours(0, 3)).toBe('0h');
    expect(formatHoursFromMinutesOrHours(undefined, 2.5)).toBe('2h30');
    expect(formatHoursFromMinutesOrHours(null, null)).toBe('0h');
  });
});
