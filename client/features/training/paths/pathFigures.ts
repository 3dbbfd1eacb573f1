// Figures the path screens show: durations, percentages and table order.
import type { CriterionProgress, Grade, GraduationPath, Sport } from '@/features/training/api/types';

export type DurationText =
  | { kind: 'none' }
  | { kind: 'yearsMonths'; years: number; months: number }
  | { kind: 'months'; months: number }
  | { kind: 'days'; days: number };

/** A duration in days as the analytics screen writes it. */
export function describeDuration(days: number): DurationText {
  if (!(days > 0)) return { kind: 'none' };
  const whole = Math.floor(days);
  const years = Math.floor(whole / 365);
  const months = Math.floor((whole % 365) / 30);
  if (years > 0) return { kind: 'yearsMonths', years, months };
  if (months > 0) return { kind: 'months', months };
  return { kind: 'days', days: whole };
}

/** A criterion's progress: the service's percentage, else value / threshold. */
export function criterionPercent(item: CriterionProgress): number {
  if (typeof item.percentage === 'number' && Number.isFinite(item.percentage)) return item.percentage;
  if (!item.threshold) return 0;
  return (item.value / item.threshold) * 100;
}

export function clampPercent(percent: number): number {
  return Math.min(100, Math.max(0, percent));
}

export function isQualified(items: readonly CriterionProgress[]): boolean {
  return items.length > 0 && items.every((item) => criterionPercent(item) >= 100);
}

export type PathSortColumn = 'name' | 'students' | 'sport' | 'status';
export interface PathSort {
  column: PathSortColumn;
  ascending: boolean;
}

/** Clicking a column sorts by it; clicking it again reverses the order. */
export function nextSort(current: PathSort | null, column: PathSortColumn): PathSort {
  if (current && current.column === column) return { column, ascending: !current.ascending };
  return { column, ascending: true };
}

export interface PathLookup {
  grades: ReadonlyMap<number, Grade>;
  sports: ReadonlyMap<number, Sport>;
}

/** Paths in grade order, or by the chosen column. */
export function sortPaths(paths: readonly GraduationPath[], sort: PathSort | null, lookup: PathLookup): GraduationPath[] {
  const gradeOrder = (path: GraduationPath) => lookup.grades.get(path.gradeId)?.sortOrder ?? Number.MAX_SAFE_INTEGER;
  const byGrade = [...paths].sort((a, b) => gradeOrder(a) - gradeOrder(b));
  if (!sort) return byGrade;
  const compare = (a: GraduationPath, b: GraduationPath): number => {
    switch (sort.column) {
      case 'name':
        return a.name.localeCompare(b.name);
      case 'students':
        return (a.qualifiedStudentCount ?? -1) - (b.qualifiedStudentCount ?? -1);
      case 'sport':
        return (lookup.sports.get(a.sportId)?.name ?? '').localeCompare(lookup.sports.get(b.sportId)?.name ?? '');
      case 'status':
        return Number(a.active) - Number(b.active);
    }
  };
  return byGrade.sort((a, b) => (sort.ascending ? compare(a, b) : compare(b, a)));
}
