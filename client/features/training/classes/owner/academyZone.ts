import { useActiveAcademy } from '@/core/stores/profileSelectors';
import { academyTimeZone } from '@/features/training/classes/form/academyZone';

/** The active academy's time zone: its timetable reads the same on every device. */
export function useAcademyZone(): string {
  return academyTimeZone(useActiveAcademy());
}
