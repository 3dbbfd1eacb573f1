// A memo that remembers a few keys at once: going back to a recent period
// finds its value again instead of computing it anew.
import { useRef } from 'react';

interface Slot<T> {
  deps: readonly unknown[];
  value: T;
}

const sameDeps = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((value, index) => Object.is(value, b[index]));

export class KeyedMemo<T> {
  private readonly slots = new Map<string, Slot<T>>();

  constructor(private readonly capacity: number) {}

  /** The value kept for `key` while `deps` are the same ones; else computed, kept, and the least recently used key beyond the capacity dropped. */
  get(key: string, deps: readonly unknown[], compute: () => T): T {
    const slot = this.slots.get(key);
    this.slots.delete(key);
    const kept = slot && sameDeps(slot.deps, deps) ? slot : { deps, value: compute() };
    this.slots.set(key, kept);
    if (this.slots.size > this.capacity) this.slots.delete(this.slots.keys().next().value!);
    return kept.value;
  }
}

/** `useMemo` over the last few keys (periods) a component showed. */
export function useKeyedMemo<T>(key: string, deps: readonly unknown[], compute: () => T, capacity = 4): T {
  const memo = useRef<KeyedMemo<T> | null>(null);
  memo.current ??= new KeyedMemo<T>(capacity);
  return memo.current.get(key, deps, compute);
}
