/** A day's short name: the first three letters of its name in the interface language, the first upper-cased. */
export function dayAbbreviation(name: string): string {
  const letters = Array.from(name).slice(0, 3).join('');
  return letters.charAt(0).toLocaleUpperCase() + letters.slice(1);
}
