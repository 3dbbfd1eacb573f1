import { beforeEach, describe, expect, it } from 'vitest';
import {
  defaultClassFilters,
  filtersChanged,
  narrowsBySearchOrStatus,
  todayFilterStart,
  useOwnerClassesStore,
  type ClassFilters,
} from '@/features/training/classes/owner/ownerClassesStore';

const store = () => useOwnerClassesStore.getState();

describe('the created-classes filters', () => {
  beforeEach(() => useOwnerClassesStore.setState({ filters: defaultClassFilters(), sortBy: 'date-asc', showFilters: false, selectedRuleId: null }));

  it('open from the start of the local day, written as the start filter expects', () => {
    expect(todayFilterStart(new Date(2026, 0, 9, 23, 59))).toBe('2026-01-09T00:00:00.000Z');
    expect(store().filters).toEqual({ search: '', status: 'all', startDate: todayFilterStart() });
  });

  it.each<[string, Partial<ClassFilters>, boolean]>([
    ['nothing changed', {}, false],
    ['a search', { search: 'x' }, true],
    ['a status', { status: 'moved' }, true],
    ['another start', { startDate: '2020-01-01T00:00:00.000Z' }, true],
    ['no start at all', { startDate: undefined }, true],
    ['an end', { endDate: '2030-01-01T00:00:00.000Z' }, true],
    ['a rule', { recurrenceRuleId: 3 }, true],
  ])('reset is offered after %s: %s', (_label, changes, offered) => {
    store().setFilters(changes);
    expect(filtersChanged(store().filters)).toBe(offered);
  });

  it('reset puts everything back; resetting the dates keeps the search and status', () => {
    store().setFilters({ search: 'mat', status: 'canceled', startDate: '2020-01-01T00:00:00.000Z', endDate: '2030-01-01T00:00:00.000Z' });
    store().resetDates();
    expect(store().filters).toEqual({ search: 'mat', status: 'canceled', startDate: todayFilterStart(), endDate: undefined });
    store().resetFilters();
    expect(filtersChanged(store().filters)).toBe(false);
  });

  it('toggles the date panel', () => {
    store().toggleFilters();
    expect(store().showFilters).toBe(true);
    store().toggleFilters();
    expect(store().showFilters).toBe(false);
  });

  it.each<[Partial<ClassFilters>, boolean]>([
    [{ search: '  ' }, false],
    [{ search: 'a' }, true],
    [{ status: 'normal' }, true],
    [{ endDate: '2030-01-01T00:00:00.000Z' }, false],
  ])('the empty state speaks of filters for %o: %s', (changes, expected) => {
    expect(narrowsBySearchOrStatus({ ...defaultClassFilters(), ...changes })).toBe(expected);
  });
});
