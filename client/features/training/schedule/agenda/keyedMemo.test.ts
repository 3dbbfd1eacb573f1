import { describe, expect, it } from 'vitest';
import { KeyedMemo } from './keyedMemo';

describe('a memo over a few keys', () => {
  /** Runs `steps` of [key, deps] through a memo of `capacity`; which steps computed. */
  function computedAt(capacity: number, steps: [string, unknown[]][]): number[] {
    const memo = new KeyedMemo<number>(capacity);
    const computed: number[] = [];
    steps.forEach(([key, deps], index) => {
      memo.get(key, deps, () => {
        computed.push(index);
        return index;
      });
    });
    return computed;
  }
  const data = { rows: 1 };
  const newer = { rows: 1 };

  it.each([
    ['the same key and deps again', 2, [['w1', [data]], ['w1', [data]]], [0]],
    ['back to a key still kept', 2, [['w1', [data]], ['w2', [data]], ['w1', [data]]], [0, 1]],
    ['a key whose deps changed, even to an equal object', 2, [['w1', [data]], ['w1', [newer]]], [0, 1]],
    ['deps of another length', 2, [['w1', [data]], ['w1', [data, 1]]], [0, 1]],
    ['a key dropped beyond the capacity', 2, [['w1', [data]], ['w2', [data]], ['w3', [data]], ['w1', [data]]], [0, 1, 2, 3]],
    ['a key used recently survives the drop', 2, [['w1', [data]], ['w2', [data]], ['w1', [data]], ['w3', [data]], ['w1', [data]]], [0, 1, 3]],
    ['NaN deps count as the same', 1, [['w1', [NaN]], ['w1', [NaN]]], [0]],
  ] as const)('computes on %s', (_case, capacity, steps, expected) => {
    expect(computedAt(capacity, steps as unknown as [string, unknown[]][])).toEqual(expected);
  });

  it('hands back the value computed for the key', () => {
    const memo = new KeyedMemo<string>(2);
    memo.get('a', [], () => 'first a');
    memo.get('b', [], () => 'first b');
    expect(memo.get('a', [], () => 'again a')).toBe('first a');
    expect(memo.get('b', [], () => 'again b')).toBe('first b');
  });
});
