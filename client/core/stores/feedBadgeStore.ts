import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '@/core/stores/persistedStore';

export interface FeedBadgeState {
  /** ISO 8601 time the academy's feed was last opened, per academy id. */
  lastSeenByAcademy: Record<string, string>;
  markFeedSeen: (academyId: number) => void;
  getLastSeen: (academyId: number) => string | null;
}

export const useFeedBadgeStore = create<FeedBadgeState>()(
  persist(
    (set, get) => ({
      lastSeenByAcademy: {},
      markFeedSeen: (academyId) =>
        set({ lastSeenByAcademy: { ...get().lastSeenByAcademy, [String(academyId)]: new Date().toISOString() } }),
      getLastSeen: (academyId) => get().lastSeenByAcademy[String(academyId)] ?? null,
    }),
    persistOptions<FeedBadgeState, 'lastSeenByAcademy'>('feed-badge-store', ['lastSeenByAcademy']),
  ),
);
