import { AcademyHomeFrame } from '@/features/academy/components/AcademyGate';
import { ScheduleHomeScreen } from '@/features/training/schedule/ScheduleHomeScreen';

/** The first tab: the academy's gate and header around the schedule. */
export function ScheduleTabScreen() {
  return (
    <AcademyHomeFrame>
      <ScheduleHomeScreen />
    </AcademyHomeFrame>
  );
}
