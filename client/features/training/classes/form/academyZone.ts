import type { Academy } from '@/core/stores/profileTypes';

/** The zone an academy's timetable is kept in when its record names none (the service's default too). */
export const DEFAULT_ACADEMY_ZONE = 'Europe/Paris';

function isKnownZone(zone: string): boolean {
  try {
    new Intl.DateTimeFormat('en', { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

/** The academy's time zone: rules are expanded and dates typed in it, whatever the device's zone. */
export function academyTimeZone(academy: Academy | null | undefined): string {
  const zone = academy?.time_zone;
  return typeof zone === 'string' && zone !== '' && isKnownZone(zone) ? zone : DEFAULT_ACADEMY_ZONE;
}

/** The sports an academy offers, as its record lists them. */
export function academySports(academy: Academy | null | undefined): { id: number; name: string }[] {
  const sports = Array.isArray(academy?.sports) ? (academy.sports as unknown[]) : [];
  return sports.flatMap((sport) => {
    const entry = sport as { id?: unknown; name?: unknown; slug?: unknown };
    if (typeof entry.id !== 'number') return [];
    const name = typeof entry.name === 'string' && entry.name !== '' ? entry.name : String(entry.slug ?? entry.id);
    return [{ id: entry.id, name }];
  });
}
