/** The first three numbers of a version ("1.0.8.50" → [1, 0, 8]); anything not a number counts as 0. */
export function versionParts(version: string | null | undefined): [number, number, number] {
  const parts = String(version ?? '').split('.');
  const read = (index: number) => {
    const value = Number.parseInt(parts[index] ?? '', 10);
    return Number.isNaN(value) ? 0 : value;
  };
  return [read(0), read(1), read(2)];
}

/** Negative when a < b, 0 when equal, positive when a > b; only major, minor and patch count. */
export function compareVersions(a: string | null | undefined, b: string | null | undefined): number {
  const left = versionParts(a);
  const right = versionParts(b);
  for (let index = 0; index < 3; index += 1) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

export function isVersionLower(version: string, than: string | null | undefined): boolean {
  if (than === null || than === undefined || than === '') return false;
  return compareVersions(version, than) < 0;
}
