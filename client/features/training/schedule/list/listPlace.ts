// Where the Enrollments list stood when one of its rows opened the class page.
// The list is built anew on the way back and would open at today, maybe far
// from that row, which then is not drawn (the rows are virtualised) and cannot
// take the focus back. Kept in memory only, like the opener it goes with.

export interface ListPlace {
  /** The opener key of the row (see pageOpener). */
  key: string;
  /** How many times "Past classes" had been pressed. */
  pastPresses: number;
}

let remembered: ListPlace | null = null;

export function rememberListPlace(place: ListPlace): void {
  remembered = place;
}

/** The remembered place; reading it does not forget it, so a render can read it twice. */
export function readListPlace(): ListPlace | null {
  return remembered;
}

export function forgetListPlace(): void {
  remembered = null;
}
