import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useDesignStore } from '@/core/stores/designStore';
import { AgendaView } from './agenda/AgendaView';
import { RadioTabs, type RadioOption } from './RadioTabs';
import './ScheduleHomeScreen.css';

type SubTab = 'agenda';

/**
 * The schedule tab's content: its sub-tabs and the chosen one. Nothing shows
 * until the saved display preferences are read, so the first mode is the right one.
 */
export function ScheduleHomeScreen() {
  const { t } = useTranslation();
  const hydrated = useDesignStore((state) => state.isHydrated);
  const [tab, setTab] = useState<SubTab>('agenda');
  const tabs: RadioOption<SubTab>[] = [{ value: 'agenda', label: t('classes:tabs.agenda') }];
  if (!hydrated) return null;
  return (
    <div className="schedule-home" data-testid="schedule-home">
      {tabs.length > 1 && <RadioTabs label={t('classes:tabs.label')} options={tabs} value={tab} onChange={setTab} testId="schedule-tabs" />}
      {tab === 'agenda' && <AgendaView />}
    </div>
  );
}
