// React keys for the week grid's boxes by slot rather than by class: a box
// keeps its slot while its class stays in the column (so focus and its node
// stay with it), and classes new to the column take the slots others left,
// so a week step patches the boxes' text and place instead of replacing them.
import { useRef } from 'react';

/** Slot number per box key for one column; `previous` is the column's last assignment. */
export function assignSlots(previous: ReadonlyMap<string, number>, keys: readonly string[]): Map<string, number> {
  const slots = new Map<string, number>();
  const taken = new Set<number>();
  for (const key of keys) {
    const slot = previous.get(key);
    if (slot !== undefined && !taken.has(slot)) {
      slots.set(key, slot);
      taken.add(slot);
    }
  }
  // Free slots lowest first, so boxes of a new week take the nodes in their order.
  let next = 0;
  for (const key of keys) {
    if (slots.has(key)) continue;
    while (taken.has(next)) next += 1;
    slots.set(key, next);
    taken.add(next);
  }
  return slots;
}

/** `assignSlots` for every column, each against the same column's previous assignment. */
export function assignColumnSlots(previous: readonly ReadonlyMap<string, number>[], columns: readonly (readonly { key: string }[])[]): Map<string, number>[] {
  return columns.map((column, index) => assignSlots(previous[index] ?? new Map(), column.map((placed) => placed.key)));
}

/**
 * The slots of the columns' boxes, following the last columns this grid drew;
 * the same columns give back the same assignment.
 */
export function useBoxSlots(columns: readonly (readonly { key: string }[])[]): readonly ReadonlyMap<string, number>[] {
  const last = useRef<{ columns: typeof columns; slots: Map<string, number>[] } | null>(null);
  if (last.current?.columns !== columns) last.current = { columns, slots: assignColumnSlots(last.current?.slots ?? [], columns) };
  return last.current.slots;
}
