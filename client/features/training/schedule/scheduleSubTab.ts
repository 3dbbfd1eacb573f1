import { create } from 'zustand';

export type ScheduleSubTab = 'agenda' | 'enrollments';

interface ScheduleSubTabState {
  tab: ScheduleSubTab;
  setTab: (tab: ScheduleSubTab) => void;
}

/**
 * The schedule's chosen sub-tab, kept outside the screen: the shell mounts a
 * new screen when the window crosses a layout width, and the choice must
 * survive that. Not saved: a fresh page starts on the schedule.
 */
export const useScheduleSubTab = create<ScheduleSubTabState>()((set) => ({
  tab: 'agenda',
  setTab: (tab) => set({ tab }),
}));
