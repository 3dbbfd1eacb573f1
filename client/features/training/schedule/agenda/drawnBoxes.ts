// Which of the week grid's boxes are drawn: those in (or near) the scrolled
// view at once, the rest a few at a time, nearest first, while the page idles.
import type { Box } from './layoutEvents';

/** The grid's visible area: y in the hour body's pixels, x in the grid's (hour column included). */
export interface Viewport {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface PlacedBox {
  key: string;
  /** The left edge of the box's day column in the grid. */
  x: number;
  box: Box;
}

export interface ScrollerView {
  scrollTop: number;
  scrollLeft: number;
  clientHeight: number;
  clientWidth: number;
}

/**
 * The part of the hour body a scroller shows, its sticky day heads
 * (`headHeight` tall, above the body) left out: at any scroll they cover the
 * top of the scroller.
 */
export function bodyView({ scrollTop, scrollLeft, clientHeight, clientWidth }: ScrollerView, headHeight: number): Viewport {
  return { top: scrollTop, bottom: scrollTop + clientHeight - headHeight, left: scrollLeft, right: scrollLeft + clientWidth };
}

/** Where the grid scrolls to before it paints, on either axis or neither. */
export interface ScrollTarget {
  left: number | null;
  top: number | null;
}

/** `view` scrolled to `target` (its size kept; an axis without a target stays). */
export function scrolledView(view: Viewport, target: ScrollTarget | null): Viewport {
  const top = target?.top ?? view.top;
  const left = target?.left ?? view.left;
  return { top, bottom: top + view.bottom - view.top, left, right: left + view.right - view.left };
}

/** How far past the view's edges a box still counts as in view: two hours above and below, half a column sideways. */
export const VIEW_MARGIN = { x: 60, y: 160 };

/** Gaps between a box and the view along each axis (0 where they meet). */
function gaps(placed: PlacedBox, view: Viewport): [number, number] {
  const left = placed.x + placed.box.left;
  const right = left + placed.box.width;
  const top = placed.box.top;
  const bottom = top + placed.box.height;
  return [Math.max(0, left - view.right, view.left - right), Math.max(0, top - view.bottom, view.top - bottom)];
}

/** Keys of the boxes that meet the view grown by `margin`. */
export function keysInView(boxes: readonly PlacedBox[], view: Viewport, margin = VIEW_MARGIN): string[] {
  const keys: string[] = [];
  for (const placed of boxes) {
    const [x, y] = gaps(placed, view);
    if (x <= margin.x && y <= margin.y) keys.push(placed.key);
  }
  return keys;
}

/** `drawn` and up to `count` more of the undrawn boxes, nearest the view first. */
export function drawMore(boxes: readonly PlacedBox[], drawn: ReadonlySet<string>, view: Viewport, count: number): Set<string> {
  const next = new Set(drawn);
  const distance = (placed: PlacedBox) => {
    const [x, y] = gaps(placed, view);
    return x + y;
  };
  const undrawn = boxes.filter((placed) => !drawn.has(placed.key)).sort((a, b) => distance(a) - distance(b));
  for (const placed of undrawn.slice(0, count)) next.add(placed.key);
  return next;
}
