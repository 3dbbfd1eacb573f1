// How the statistics write numbers.

export const roundOne = (value: number) => Math.round(value * 10) / 10;

/** Whole numbers as they are, others with one decimal; a missing number is 0. */
export function formatFigure(value: number | null | undefined): string {
  const number = typeof value === 'number' && Number.isFinite(value) ? value : 0;
  return Number.isInteger(number) ? String(number) : number.toFixed(1);
}
