import { create } from 'zustand';

export type ClassStatusFilter = 'all' | 'normal' | 'canceled' | 'moved';
export type ClassSort = 'date-asc' | 'date-desc' | 'title-asc' | 'title-desc';

export interface ClassFilters {
  /** Matched, trimmed and lower-cased, against the title and the description. */
  search: string;
  status: ClassStatusFilter;
  /** ISO instants; the list opens from the start of today. */
  startDate?: string;
  endDate?: string;
  recurrenceRuleId?: number;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Today's local date as the start filter writes it: "yyyy-MM-ddT00:00:00.000Z". */
export function todayFilterStart(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}T00:00:00.000Z`;
}

export function defaultClassFilters(now: Date = new Date()): ClassFilters {
  return { search: '', status: 'all', startDate: todayFilterStart(now) };
}

/** Whether any filter differs from its default (a start other than today counts): the reset action shows. */
export function filtersChanged(filters: ClassFilters, now: Date = new Date()): boolean {
  const defaults = defaultClassFilters(now);
  return (
    filters.search !== defaults.search ||
    filters.status !== defaults.status ||
    filters.startDate !== defaults.startDate ||
    filters.endDate !== undefined ||
    filters.recurrenceRuleId !== undefined
  );
}

/** A search or a status narrows the list: the empty state says so rather than "no classes yet". */
export function narrowsBySearchOrStatus(filters: ClassFilters): boolean {
  return filters.search.trim() !== '' || filters.status !== 'all';
}

export interface OwnerClassesState {
  filters: ClassFilters;
  sortBy: ClassSort;
  showFilters: boolean;
  selectedRuleId: number | null;
  setFilters: (changes: Partial<ClassFilters>) => void;
  resetFilters: () => void;
  /** Back to today, with no end. */
  resetDates: () => void;
  toggleFilters: () => void;
  setSortBy: (sortBy: ClassSort) => void;
  setSelectedRuleId: (ruleId: number | null) => void;
}

/** The owner's created-classes list: filters and order, in memory only. */
export const useOwnerClassesStore = create<OwnerClassesState>()((set) => ({
  filters: defaultClassFilters(),
  sortBy: 'date-asc',
  showFilters: false,
  selectedRuleId: null,
  setFilters: (changes) => set((state) => ({ filters: { ...state.filters, ...changes } })),
  resetFilters: () => set({ filters: defaultClassFilters() }),
  resetDates: () => set((state) => ({ filters: { ...state.filters, startDate: todayFilterStart(), endDate: undefined } })),
  toggleFilters: () => set((state) => ({ showFilters: !state.showFilters })),
  setSortBy: (sortBy) => set({ sortBy }),
  setSelectedRuleId: (selectedRuleId) => set({ selectedRuleId }),
}));
