// Hours written for people: 1.5 hours are "1h30", 2 hours "2h".

const roundHours = (hours: number) => Math.round(hours * 100) / 100;

/** Whole hours, "h", and the remaining minutes as two digits when there are any. */
export function formatHoursSimple(hours: number): string {
  return formatMinutes(Math.round(roundHours(hours) * 60));
}

function formatMinutes(minutes: number): string {
  const whole = Math.floor(minutes / 60);
  const rest = minutes - whole * 60;
  return rest === 0 ? `${whole}h` : `${whole}h${String(rest).padStart(2, '0')}`;
}

/** The simple form and the rounded hours: "1h30 (1.5)". */
export function formatHoursDisplay(hours: number): string {
  return `${formatHoursSimple(hours)} (${String(roundHours(hours))})`;
}

/** Nothing for no or zero hours, else the display form. */
export function formatHoursOptional(hours: number | null | undefined): string {
  return hours ? formatHoursDisplay(hours) : '';
}

/** A minute count when one is given, else the hours; "0h" without either. */
export function formatHoursFromMinutesOrHours(minutes?: number | null, hours?: number | null): string {
  if (minutes != null) return formatMinutes(Math.round(minutes));
  if (hours == null) return '0h';
  return formatHoursSimple(hours);
}
