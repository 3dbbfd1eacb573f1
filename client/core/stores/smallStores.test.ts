import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { classItemSize, useDesignStore } from '@/core/stores/designStore';
import { useFeedBadgeStore } from '@/core/stores/feedBadgeStore';
import { useReferenceDataStore } from '@/core/stores/referenceDataStore';

beforeEach(() => {
  useReferenceDataStore.setState({ sports: null, gradesBySlug: {} });
  useFeedBadgeStore.setState({ lastSeenByAcademy: {} });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('design store', () => {
  it.each([
    ['classic', 216],
    ['compact', 100],
  ] as const)('a %s class row is %i pixels high', (design, size) => {
    expect(classItemSize(design)).toBe(size);
  });

  it('records that the home view mode was chosen', () => {
    useDesignStore.getState().setHomeViewMode('week');
    expect(useDesignStore.getState()).toMatchObject({ homeViewMode: 'week', hasSetHomeViewMode: true });
  });
});

describe('reference data store', () => {
  it('caches grades per sport slug and per language', () => {
    const store = useReferenceDataStore.getState();
    store.setGrades('bjj', 'fr', [{ name: 'Blanche' }]);
    store.setGrades('bjj', 'en', [{ name: 'White' }]);
    store.setGrades('judo', 'fr', [{ name: 'Jaune' }]);
    const { getGrades } = useReferenceDataStore.getState();
    expect(getGrades('bjj', 'fr')).toEqual([{ name: 'Blanche' }]);
    expect(getGrades('bjj', 'en')).toEqual([{ name: 'White' }]);
    expect(getGrades('bjj', 'ja')).toBeNull();
    expect(getGrades('karate', 'fr')).toBeNull();
    expect(useReferenceDataStore.getState().getSports()).toBeNull();
  });
});

describe('feed badge store', () => {
  it('stores the time an academy feed was seen', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-03-01T10:00:00Z'));
    useFeedBadgeStore.getState().markFeedSeen(7);
    expect(useFeedBadgeStore.getState().getLastSeen(7)).toBe('2026-03-01T10:00:00.000Z');
    expect(useFeedBadgeStore.getState().getLastSeen(8)).toBeNull();
  });
});
