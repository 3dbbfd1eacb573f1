import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '@/core/stores/persistedStore';

export type ClassItemDesign = 'classic' | 'compact';
export type HomeViewMode = 'day' | 'week' | 'month' | (string & {});

/** Height in pixels of a class row in the schedule, per design. */
export const CLASS_ITEM_SIZE_CLASSIC = 216;
export const CLASS_ITEM_SIZE_COMPACT = 100;
/** @keep for the schedule's list layout */
export const CLASS_ITEM_SIZE = 100;
/** @keep for the schedule's task cards */
export const TASK_CARD_SIZE = 156;

export interface DesignState {
  classItemDesign: ClassItemDesign;
  homeViewMode: HomeViewMode;
  hasSetHomeViewMode?: boolean;
  showSubscribedCoursesOnly: boolean;
  isHydrated: boolean;
  setClassItemDesign: (design: ClassItemDesign) => void;
  setHomeViewMode: (mode: HomeViewMode) => void;
  setShowSubscribedCoursesOnly: (value: boolean) => void;
}

type PersistedDesign = 'classItemDesign' | 'homeViewMode' | 'hasSetHomeViewMode' | 'showSubscribedCoursesOnly';

export const useDesignStore = create<DesignState>()(
  persist(
    (set) => ({
      classItemDesign: 'classic',
      homeViewMode: 'day',
      showSubscribedCoursesOnly: false,
      isHydrated: false,
      setClassItemDesign: (classItemDesign) => set({ classItemDesign }),
      setHomeViewMode: (homeViewMode) => set({ homeViewMode, hasSetHomeViewMode: true }),
      setShowSubscribedCoursesOnly: (showSubscribedCoursesOnly) => set({ showSubscribedCoursesOnly }),
    }),
    persistOptions<DesignState, PersistedDesign>(
      'design-storage',
      ['classItemDesign', 'homeViewMode', 'hasSetHomeViewMode', 'showSubscribedCoursesOnly'],
      { onRehydrateStorage: () => () => useDesignStore.setState({ isHydrated: true }) },
    ),
  ),
);

export function classItemSize(design: ClassItemDesign): number {
  return design === 'classic' ? CLASS_ITEM_SIZE_CLASSIC : CLASS_ITEM_SIZE_COMPACT;
}

/** @keep for the schedule screens, which size their rows by the chosen design */
export const useClassItemSize = () => useDesignStore((state) => classItemSize(state.classItemDesign));
