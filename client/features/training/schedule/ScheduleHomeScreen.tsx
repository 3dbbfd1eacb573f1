import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useDesignStore } from '@/core/stores/designStore';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { AgendaView } from './agenda/AgendaView';
import { EnrolledList } from './list/EnrolledList';
import { RadioTabs, type RadioOption } from './RadioTabs';
import { useScheduleSubTab, type ScheduleSubTab } from './scheduleSubTab';
import { useOpenerFocus } from './useOpenerFocus';
import { useProfileReload } from './useProfileReload';
import './ScheduleHomeScreen.css';

/**
 * The schedule tab's content: its sub-tabs and the chosen one. Nothing shows
 * until the saved display preferences are read, so the first mode is the right one.
 */
export function ScheduleHomeScreen() {
  const { t } = useTranslation();
  const hydrated = useDesignStore((state) => state.isHydrated);
  const tab = useScheduleSubTab((state) => state.tab);
  const setTab = useScheduleSubTab((state) => state.setTab);
  useProfileReload();
  const containerRef = useRef<HTMLDivElement>(null);
  useOpenerFocus(containerRef, hydrated);
  const academyId = useActiveAcademyId();
  const zone = useAcademyZone();
  const tabs: RadioOption<ScheduleSubTab>[] = [
    { value: 'agenda', label: t('classes:tabs.agenda') },
    { value: 'enrollments', label: t('classes:tabs.enrollments') },
  ];
  if (!hydrated) return null;
  return (
    <div ref={containerRef} className="schedule-home" data-testid="schedule-home">
      <RadioTabs label={t('classes:tabs.label')} options={tabs} value={tab} onChange={setTab} testId="schedule-tabs" />
      {tab === 'agenda' && <AgendaView />}
      {tab === 'enrollments' && academyId !== null && <EnrolledList academyId={academyId} zone={zone} />}
    </div>
  );
}
