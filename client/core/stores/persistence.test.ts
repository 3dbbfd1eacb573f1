import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '@/core/stores/designStore';
import { useEnvironmentStore } from '@/core/stores/environmentStore';
import { useFeedBadgeStore } from '@/core/stores/feedBadgeStore';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { useReferenceDataStore } from '@/core/stores/referenceDataStore';
import { useLanguageStore } from '@/core/i18n/languageStore';
import { createLocalPlatformStorage } from '@/core/stores/platformStorage';

const saved = (key: string) => JSON.parse(window.localStorage.getItem(key) ?? 'null');

const designDefaults = { classItemDesign: 'classic', homeViewMode: 'day', showSubscribedCoursesOnly: false } as const;

beforeEach(() => {
  window.localStorage.clear();
  useDesignStore.setState({ ...designDefaults, hasSetHomeViewMode: undefined, isHydrated: false });
  window.localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('saved records', () => {
  it('writes the whole persisted part as {state, version} on every change', () => {
    useDesignStore.getState().setHomeViewMode('week');
    expect(saved('design-storage')).toEqual({
      state: { ...designDefaults, homeViewMode: 'week', hasSetHomeViewMode: true },
      version: 0,
    });
    useDesignStore.getState().setShowSubscribedCoursesOnly(true);
    expect(saved('design-storage').state).toMatchObject({ homeViewMode: 'week', showSubscribedCoursesOnly: true });
    expect(saved('design-storage').state).not.toHaveProperty('isHydrated');
  });

  it.each([
    ['veltra-profile-storage', () => useProfileStore.getState().setAcademyThemeVariant(4, 'ocean'), { academyThemeVariants: { 4: 'ocean' } }],
    ['veltra-environment-storage', () => useEnvironmentStore.getState().setEnvironment('prod'), { environment: 'prod' }],
    ['veltra-onboarding-storage', () => useOnboardingStore.getState().setHasEverLoggedIn(true), { hasEverLoggedIn: true }],
    ['veltra-reference-data', () => useReferenceDataStore.getState().setSports([{ slug: 'bjj' }]), { sports: [{ slug: 'bjj' }] }],
    ['design-storage', () => useDesignStore.getState().setClassItemDesign('compact'), { classItemDesign: 'compact' }],
    ['feed-badge-store', () => useFeedBadgeStore.getState().markFeedSeen(9), { lastSeenByAcademy: { 9: expect.any(String) } }],
    ['veltra-language-storage', () => useLanguageStore.getState().setLanguagePreference('ja'), { preference: 'ja' }],
  ])('%s holds the store after a change', (key, change, expected) => {
    change();
    expect(saved(key)).toMatchObject({ state: expected, version: 0 });
  });
});

describe('hydration', () => {
  const hydrateDesign = async (record: string | null) => {
    // Every change writes through, so the record goes in after the last change.
    useDesignStore.setState({ isHydrated: false });
    window.localStorage.removeItem('design-storage');
    if (record !== null) window.localStorage.setItem('design-storage', record);
    await useDesignStore.persist.rehydrate();
    return useDesignStore.getState();
  };

  it.each([
    ['version 0', JSON.stringify({ state: { classItemDesign: 'compact' }, version: 0 }), 'compact'],
    ['missing version', JSON.stringify({ state: { classItemDesign: 'compact' } }), 'compact'],
    ['non-numeric version', JSON.stringify({ state: { classItemDesign: 'compact' }, version: '2' }), 'compact'],
    ['version 1', JSON.stringify({ state: { classItemDesign: 'compact' }, version: 1 }), 'classic'],
    ['corrupt JSON', '{"state": {"classItemDesign": "comp', 'classic'],
    ['state that is not an object', JSON.stringify({ state: 'compact', version: 0 }), 'classic'],
    ['no record', null, 'classic'],
  ])('%s gives %s and still reports hydrated', async (_label, record, design) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const state = await hydrateDesign(record);
    expect(state.classItemDesign).toBe(design);
    expect(state.isHydrated).toBe(true);
  });

  it('merges stored members over the defaults and drops unknown ones', async () => {
    const state = await hydrateDesign(
      JSON.stringify({ state: { homeViewMode: 'week', isHydrated: false, stray: 1 }, version: 0 }),
    );
    expect(state).toMatchObject({ ...designDefaults, homeViewMode: 'week', isHydrated: true });
    expect(state).not.toHaveProperty('stray');
  });

  it('keeps the defaults when reading fails', async () => {
    useDesignStore.setState({ isHydrated: false });
    window.localStorage.setItem('design-storage', JSON.stringify({ state: { classItemDesign: 'compact' }, version: 0 }));
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage unavailable');
    });
    await useDesignStore.persist.rehydrate();
    expect(useDesignStore.getState()).toMatchObject({ classItemDesign: 'classic', isHydrated: true });
  });

  it.each([
    ['prod', 'prod'],
    ['dev', 'dev'],
    ['staging', 'dev'],
  ])('environment stored as %s gives %s', async (stored, expected) => {
    window.localStorage.setItem('veltra-environment-storage', JSON.stringify({ state: { environment: stored }, version: 0 }));
    await useEnvironmentStore.persist.rehydrate();
    expect(useEnvironmentStore.getState()).toMatchObject({ environment: expected, isHydrated: true });
  });
});

describe('PlatformStorage', () => {
  it('swallows every failure of its backing', async () => {
    const broken = {
      getItem: () => {
        throw new Error('read');
      },
      setItem: () => {
        throw new Error('quota');
      },
      removeItem: () => {
        throw new Error('delete');
      },
    } as unknown as Storage;
    const storage = createLocalPlatformStorage(() => broken);
    await expect(storage.getItem('k')).resolves.toBeNull();
    await expect(storage.setItem('k', 'v')).resolves.toBeUndefined();
    await expect(storage.removeItem('k')).resolves.toBeUndefined();
  });

  it('round-trips strings', async () => {
    const storage = createLocalPlatformStorage();
    await storage.setItem('sidebar_collapsed', 'true');
    await expect(storage.getItem('sidebar_collapsed')).resolves.toBe('true');
    await storage.removeItem('sidebar_collapsed');
    await expect(storage.getItem('sidebar_collapsed')).resolves.toBeNull();
  });
});
