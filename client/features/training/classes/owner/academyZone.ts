import { useActiveAcademy } from '@/core/stores/profileSelectors';

/** The zone an academy keeps its timetable in when its record names none. */
const DEFAULT_ACADEMY_ZONE = 'Europe/Paris';

/** The active academy's time zone: its timetable reads the same on every device. */
export function useAcademyZone(): string {
  const zone = useActiveAcademy()?.time_zone;
  return typeof zone === 'string' && zone !== '' ? zone : DEFAULT_ACADEMY_ZONE;
}
