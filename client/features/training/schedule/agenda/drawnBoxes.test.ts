import { describe, expect, it } from 'vitest';
import { bodyView, drawMore, keysInView, scrolledView, type PlacedBox, type Viewport } from './drawnBoxes';

/** A box in day column `column` (columns 100 wide after a 50-pixel hour column), from `top` for `height` pixels. */
const placed = (key: string, column: number, top: number, height = 40): PlacedBox => ({
  key,
  x: 50 + column * 100,
  box: { top, height, left: 2, width: 96 },
});

// The grid scrolled to 400–800 down and showing the first three columns (x 0–350).
const view: Viewport = { top: 400, bottom: 800, left: 0, right: 350 };
const none = { x: 0, y: 0 };

describe('the boxes in the grid\'s view', () => {
  it.each([
    ['inside the view', placed('a', 0, 500), none, true],
    ['crossing the top edge', placed('a', 1, 380), none, true],
    ['crossing the bottom edge', placed('a', 2, 790), none, true],
    ['ending exactly at the top edge', placed('a', 0, 360), none, true],
    ['just above the view', placed('a', 0, 350), none, false],
    ['just below the view', placed('a', 0, 801), none, false],
    ['in a column scrolled off to the right', placed('a', 3, 500), none, false],
    ['in the first column, beside the hour column', placed('a', 0, 500), none, true],
    ['above the view but within the margin', placed('a', 0, 250), { x: 0, y: 120 }, true],
    ['above the view beyond the margin', placed('a', 0, 200), { x: 0, y: 120 }, false],
    ['one column to the right within the margin', placed('a', 3, 500), { x: 10, y: 0 }, true],
  ] as const)('a box %s', (_case, box, margin, expected) => {
    expect(keysInView([box], view, margin)).toEqual(expected ? ['a'] : []);
  });

  it('reports the boxes in view, in their given order, and none of the others', () => {
    const boxes = [placed('early', 0, 0), placed('seen-1', 0, 450), placed('off-right', 5, 450), placed('seen-2', 2, 700), placed('late', 1, 1200)];
    expect(keysInView(boxes, view, none)).toEqual(['seen-1', 'seen-2']);
  });
  it('keeps a horizontal view scrolled far right apart from the first columns', () => {
    const scrolled: Viewport = { top: 0, bottom: 2000, left: 450, right: 750 };
    const boxes = [0, 1, 2, 3, 4, 5, 6].map((column) => placed(`day-${column}`, column, 100));
    expect(keysInView(boxes, scrolled, none)).toEqual(['day-4', 'day-5', 'day-6']);
  });
});

describe('drawing more while idle', () => {
  const boxes = [placed('far-below', 0, 2000), placed('near-below', 0, 850), placed('drawn', 0, 500), placed('near-above', 1, 300), placed('far-right', 6, 500)];

  it.each([
    [1, ['drawn', 'near-below']],
    [2, ['drawn', 'near-below', 'near-above']],
    [3, ['drawn', 'near-below', 'near-above', 'far-right']],
    [10, ['drawn', 'near-below', 'near-above', 'far-right', 'far-below']],
  ])('adds the %i undrawn boxes nearest the view', (count, expected) => {
    const next = drawMore(boxes, new Set(['drawn']), view, count);
    expect([...next].sort()).toEqual([...expected].sort());
  });
  it('never takes a drawn box away and leaves the given set as it was', () => {
    const drawn = new Set(['far-below']);
    const next = drawMore(boxes, drawn, view, 1);
    expect(next.has('far-below')).toBe(true);
    expect(next.size).toBe(2);
    expect([...drawn]).toEqual(['far-below']);
  });
  it('adds nothing once every box is drawn', () => {
    const all = new Set(boxes.map((box) => box.key));
    expect(drawMore(boxes, all, view, 5)).toEqual(all);
  });
});

describe('the hour body a scroller shows', () => {
  // A scroller 640 high and 900 wide whose sticky day heads are 45 high.
  it.each([
    ['at the top: the heads sit above the body', 0, 0, { top: 0, bottom: 595, left: 0, right: 900 }],
    ['scrolled down: the heads cover the body\'s top', 300, 0, { top: 300, bottom: 895, left: 0, right: 900 }],
    ['scrolled sideways', 0, 250, { top: 0, bottom: 595, left: 250, right: 1150 }],
  ])('%s', (_case, scrollTop, scrollLeft, expected) => {
    expect(bodyView({ scrollTop, scrollLeft, clientHeight: 640, clientWidth: 900 }, 45)).toEqual(expected);
  });
  it('leaves out a box hidden under the heads and keeps one at the very bottom', () => {
    const seen = bodyView({ scrollTop: 300, scrollLeft: 0, clientHeight: 640, clientWidth: 900 }, 45);
    const boxes = [placed('under-heads', 0, 250, 40), placed('at-bottom', 0, 880, 40)];
    expect(keysInView(boxes, seen, none)).toEqual(['at-bottom']);
  });
});

describe('the view where the grid is about to scroll', () => {
  // The view above: 400 high from 400 down, 350 wide from the left edge.
  it.each([
    ['no scroll pending', null, view],
    ['down to the current hour', { left: null, top: 1040 }, { top: 1040, bottom: 1440, left: 0, right: 350 }],
    ['sideways to today\'s column', { left: 300, top: null }, { top: 400, bottom: 800, left: 300, right: 650 }],
    ['both ways, back to the top', { left: 100, top: 0 }, { top: 0, bottom: 400, left: 100, right: 450 }],
  ] as const)('%s', (_case, target, expected) => {
    expect(scrolledView(view, target)).toEqual(expected);
  });
  it('draws first the boxes at the scrolled place, not those of the old one', () => {
    const boxes = [placed('old-place', 0, 500), placed('now', 0, 1100)];
    expect(keysInView(boxes, scrolledView(view, { left: null, top: 1040 }), none)).toEqual(['now']);
  });
});
