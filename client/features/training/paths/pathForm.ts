// The graduation path form's state, rules and the body it sends.
import type { CriterionType, GraduationPath, GraduationPathInput, PathCriterion } from '@/features/training/api/types';

export interface CriterionDraft {
  type: CriterionType;
  /** Digits as typed. */
  threshold: string;
  minMonths: string;
}

export interface PathFormValues {
  active: boolean;
  sportId: number | null;
  gradeId: number | null;
  name: string;
  description: string;
  criteria: CriterionDraft[];
}

export type PathFormError = 'sport' | 'grade' | 'name' | 'criteria' | 'threshold';

export const PATH_NAME_MAX = 100;

export function newCriterion(): CriterionDraft {
  return { type: 'classes_attended', threshold: '1', minMonths: '' };
}

export function emptyPathForm(): PathFormValues {
  return { active: true, sportId: null, gradeId: null, name: '', description: '', criteria: [newCriterion()] };
}

export function formFromPath(path: GraduationPath): PathFormValues {
  return {
    active: path.active,
    sportId: path.sportId,
    gradeId: path.gradeId,
    name: path.name,
    description: path.description ?? '',
    criteria: path.criteria.map((criterion) => ({
      type: criterion.type,
      threshold: String(criterion.threshold),
      minMonths: criterion.minMonths === null || criterion.minMonths === undefined ? '' : String(criterion.minMonths),
    })),
  };
}

/** Number fields take digits only. */
export function digitsOnly(text: string): string {
  return text.replace(/\D+/g, '');
}

/** Choosing the time criterion resets its threshold to 1. */
export function changeCriterionType(criterion: CriterionDraft, type: CriterionType): CriterionDraft {
  return type === 'time_since_last_belt' ? { ...criterion, type, threshold: '1' } : { ...criterion, type };
}

/** The value a criterion is checked against: the months for the time criterion. */
function measuredValue(criterion: CriterionDraft): number {
  const text = criterion.type === 'time_since_last_belt' ? criterion.minMonths : criterion.threshold;
  return text === '' ? 0 : Number(text);
}

/** The form's faults, empty when it may be saved. */
export function validatePathForm(values: PathFormValues): PathFormError[] {
  const errors: PathFormError[] = [];
  if (values.sportId === null) errors.push('sport');
  if (values.gradeId === null) errors.push('grade');
  const name = values.name.trim();
  if (name.length < 1 || name.length > PATH_NAME_MAX) errors.push('name');
  if (values.criteria.length === 0) errors.push('criteria');
  else if (values.criteria.some((criterion) => !(measuredValue(criterion) >= 1))) errors.push('threshold');
  return errors;
}

/** The body sent to the service; the time criterion always carries threshold 1. */
export function pathInputFrom(values: PathFormValues): GraduationPathInput {
  if (values.sportId === null || values.gradeId === null) throw new Error('sport and grade are required');
  const criteria: PathCriterion[] = values.criteria.map((criterion) =>
    criterion.type === 'time_since_last_belt'
      ? { type: criterion.type, threshold: 1, minMonths: Number(criterion.minMonths) }
      : { type: criterion.type, threshold: Number(criterion.threshold) },
  );
  return {
    sportId: values.sportId,
    gradeId: values.gradeId,
    name: values.name.trim(),
    description: values.description.trim(),
    active: values.active,
    criteria,
  };
}

/** Grade ids already targeted by another path of the same sport. */
export function gradesTakenByOtherPaths(paths: readonly GraduationPath[], sportId: number | null, editingId: number | null): Set<number> {
  return new Set(
    paths.filter((path) => path.sportId === sportId && path.id !== editingId).map((path) => path.gradeId),
  );
}
