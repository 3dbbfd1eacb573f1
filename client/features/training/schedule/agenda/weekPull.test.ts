import { describe, expect, it } from 'vitest';
import { pullState } from './weekPull';

describe('pulling the week grid past its ends', () => {
  it.each([
    [60, true, false, null],
    [71, true, false, { direction: -1, ready: false }],
    [91, true, false, { direction: -1, ready: true }],
    [91, false, false, null], // mid-way through the week: an ordinary scroll
    [-95, false, true, { direction: 1, ready: true }],
    [-80, true, true, { direction: 1, ready: false }],
    [-95, true, false, null],
  ])('%i px (at start %s, at end %s)', (distance, atStart, atEnd, expected) => {
    expect(pullState(distance, atStart, atEnd)).toEqual(expected);
  });
});
