// Pulling the narrow week grid past either end moves a week: a hint beyond
// 70 pixels, "Release" beyond 90, and letting go there moves.
export const PULL_HINT_PX = 70;
export const PULL_RELEASE_PX = 90;

export type PullState = { direction: -1 | 1; ready: boolean } | null;

/**
 * `distance` is how far the pointer moved right (positive) or left since it
 * went down; a pull counts only from the end the grid already rests at.
 */
export function pullState(distance: number, atStart: boolean, atEnd: boolean): PullState {
  const direction = distance > 0 && atStart ? -1 : distance < 0 && atEnd ? 1 : 0;
  if (direction === 0 || Math.abs(distance) <= PULL_HINT_PX) return null;
  return { direction, ready: Math.abs(distance) > PULL_RELEASE_PX };
}
