import { describe, expect, it } from 'vitest';
import { assignColumnSlots, assignSlots } from './boxSlots';

const slotsOf = (map: Map<string, number>) => Object.fromEntries(map);

describe('box slots in a column', () => {
  it.each([
    ['a first draw numbers the boxes in order', {}, ['a', 'b', 'c'], { a: 0, b: 1, c: 2 }],
    ['a box that stays keeps its slot', { a: 0, b: 1 }, ['b'], { b: 1 }],
    ['a new week takes the slots in order', { a: 0, b: 1, c: 2 }, ['x', 'y'], { x: 0, y: 1 }],
    ['a new week with more boxes opens slots after the old ones', { a: 0 }, ['x', 'y', 'z'], { x: 0, y: 1, z: 2 }],
    ['a class added before the others takes a freed slot, the others stay', { a: 0, b: 1, c: 2 }, ['n', 'a', 'c'], { n: 1, a: 0, c: 2 }],
    ['a class added with no slot free opens a new one', { a: 0, b: 1 }, ['n', 'a', 'b'], { n: 2, a: 0, b: 1 }],
    ['slots left unused stay free for later boxes', { a: 3 }, ['x', 'a', 'y'], { x: 0, a: 3, y: 1 }],
  ] as const)('%s', (_case, previous, keys, expected) => {
    expect(slotsOf(assignSlots(new Map(Object.entries(previous)), keys))).toEqual(expected);
  });

  it('never gives two boxes one slot', () => {
    // A previous assignment that (wrongly) shares a slot must not be copied.
    const slots = assignSlots(new Map([['a', 0], ['b', 0]]), ['a', 'b', 'c']);
    expect(new Set(slots.values()).size).toBe(3);
  });

  it('assigns each column against its own previous slots', () => {
    const previous = [new Map([['a', 1], ['b', 0]]), new Map([['c', 0]])];
    const columns = [[{ key: 'b' }, { key: 'x' }], [{ key: 'a' }], [{ key: 'z' }]];
    expect(assignColumnSlots(previous, columns).map(slotsOf)).toEqual([{ b: 0, x: 1 }, { a: 0 }, { z: 0 }]);
  });
});
