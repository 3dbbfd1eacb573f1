/** Whole seconds left before `expiresAt`, by the service's clock (local now + offset). */
export function secondsLeft(expiresAt: string, localNow: number, clockOffsetMs: number): number {
  const end = Date.parse(expiresAt);
  if (!Number.isFinite(end)) return 0;
  return Math.max(0, Math.ceil((end - (localNow + clockOffsetMs)) / 1000));
}

/** "1:30", "0:05"; "--:--" before the first tick. */
export function countdownText(seconds: number | null): string {
  if (seconds === null) return '--:--';
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${String(seconds % 60).padStart(2, '0')}`;
}
