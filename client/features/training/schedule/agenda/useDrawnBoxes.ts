import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { bodyView, drawMore, keysInView, scrolledView, type PlacedBox, type ScrollTarget, type Viewport } from './drawnBoxes';

/** Boxes added per idle moment: a few milliseconds of work, so no frame waits long for it. */
const IDLE_CHUNK = 40;

const NO_MARGIN = { x: 0, y: 0 };

interface Drawn {
  boxes: readonly PlacedBox[];
  keys: ReadonlySet<string>;
}

// WebKitGTK and the test DOM may lack idle callbacks: a zero timeout then.
const whenIdle = (run: () => void): (() => void) => {
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(run, { timeout: 500 });
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(run, 0);
  return () => window.clearTimeout(handle);
};

/** Before the grid is measured: its top-left corner, the window's size. */
const firstGuess = (): Viewport => ({ top: 0, bottom: window.innerHeight, left: 0, right: window.innerWidth });

/**
 * The keys of the boxes to draw now: those in the scrolled view of
 * `scroller` (whose hour body is `body`) at once, those a scroll brings near
 * it before that frame paints, and more as the page idles until all are
 * drawn. A drawn box stays drawn while the boxes stay the same, so
 * scrolling never takes away a box that may hold focus.
 */
export function useDrawnBoxes(
  scroller: RefObject<HTMLElement | null>,
  body: RefObject<HTMLElement | null>,
  boxes: readonly PlacedBox[],
  scrollTarget: ScrollTarget | null = null,
): { drawn: ReadonlySet<string>; onScroll: () => void } {
  const view = useRef<Viewport | null>(null);
  const [state, setState] = useState<Drawn>(() => ({ boxes, keys: new Set(keysInView(boxes, firstGuess(), NO_MARGIN)) }));
  let drawn = state;
  if (state.boxes !== boxes) {
    // New boxes (another week, another width): what shows once scrolled where the grid is about to
    // go, without the margin (the rest follows while the page idles), and what was drawn and still is a box.
    const keys = new Set(keysInView(boxes, scrolledView(view.current ?? firstGuess(), scrollTarget), NO_MARGIN));
    for (const placed of boxes) if (state.keys.has(placed.key)) keys.add(placed.key);
    drawn = { boxes, keys };
    setState(drawn);
  }

  /** Reads the scrolled view and adds the boxes now in it. */
  const measure = useCallback((): ((previous: Drawn) => Drawn) | null => {
    const node = scroller.current;
    const bodyNode = body.current;
    if (!node || !bodyNode) return null;
    // The body starts below the sticky heads: its offset is their height.
    const seen = bodyView(node, bodyNode.offsetTop);
    view.current = seen;
    return (previous) => {
      const added = keysInView(previous.boxes, seen).filter((key) => !previous.keys.has(key));
      return added.length === 0 ? previous : { boxes: previous.boxes, keys: new Set([...previous.keys, ...added]) };
    };
  }, [scroller, body]);

  const onScroll = useCallback(() => {
    const update = measure();
    // Drawn before this frame paints, so a fast scroll shows no empty slots.
    if (update) flushSync(() => setState(update));
  }, [measure]);

  // The real view once the grid is laid out and scrolled, again for new boxes (a layout effect's
  // update is drawn before the paint).
  useLayoutEffect(() => {
    const update = measure();
    if (update) setState(update);
  }, [measure, boxes]);

  useEffect(() => {
    if (state.keys.size >= state.boxes.length) return;
    return whenIdle(() =>
      setState((previous) =>
        previous === state ? { boxes: previous.boxes, keys: drawMore(previous.boxes, previous.keys, view.current ?? firstGuess(), IDLE_CHUNK) } : previous,
      ),
    );
  }, [state]);

  return { drawn: drawn.keys, onScroll };
}
