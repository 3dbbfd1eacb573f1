import { describe, expect, it } from 'vitest';
import { formatWall, parseMoment } from './wallClock';

describe('parseMoment', () => {
  it('reads a text without offset as a wall-clock time', () => {
    expect(parseMoment('2026-03-02T19:00')).toEqual({ kind: 'wall', wall: Date.UTC(2026, 2, 2, 19) });
    const wall = parseMoment('2024-02-29 06:45:30.5');
    expect(wall?.kind === 'wall' && formatWall(wall.wall)).toBe('2024-02-29T06:45:30');
  });

  it.each(['2026-03-02T18:00:00Z', '2026-03-02T19:00:00.250+01:00', '2026-03-02T20:00:00+0200', '2026-03-02T15:00:00-03:00'])(
    'reads %s as an instant',
    (text) => {
      expect(parseMoment(text)).toEqual({ kind: 'instant', instant: Date.UTC(2026, 2, 2, 18) });
    },
  );

  it.each(['', '2026-03-02', '2026-02-29T10:00:00', '2026-03-02T24:00:00', '2026-03-02T19:00:00X', '2026-03-02T19:00:00+1', '2026-3-2T19:00:00', '2026-03-02T19:00:00.', 'next week'])(
    'refuses %j',
    (text) => {
      expect(parseMoment(text)).toBeUndefined();
    },
  );
});
