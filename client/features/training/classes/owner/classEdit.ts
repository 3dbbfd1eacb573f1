import type { ClassUpdate } from '@/features/training/classes/api/types';
import type { ClassRecord } from '@/features/training/classes/recurrence/types';
import { MINUTE_MS, instantOfText } from '@/features/training/classes/recurrence/wallClock';

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

/** Where the rule put the class. */
export function scheduledDate(record: ClassRecord): string | undefined {
  return text(record.original_date) ?? text(record.start_time);
}

/** Where the class takes place now. */
export function currentDate(record: ClassRecord): string | undefined {
  return text(record.actual_date) ?? scheduledDate(record);
}

/** Two dates name the same minute (wall-clock texts read in the academy's zone). */
export function sameMinute(a: string | null | undefined, b: string | null | undefined, zone: string): boolean {
  const left = instantOfText(a, zone);
  const right = instantOfText(b, zone);
  if (left === undefined || right === undefined) return left === right;
  return Math.floor(left / MINUTE_MS) === Math.floor(right / MINUTE_MS);
}

/** What the edit form shows about the date: the notice that students will be told, and the scheduled date with its reset. */
export function dateNotices(record: ClassRecord, picked: string, zone: string): { notifiesStudents: boolean; showsScheduledDate: boolean } {
  return {
    notifiesStudents: !sameMinute(picked, currentDate(record), zone),
    showsScheduledDate: !sameMinute(picked, scheduledDate(record), zone) || record.status === 'moved',
  };
}

export interface ClassEditValues {
  title: string;
  description: string;
  /** ISO instant picked for the class. */
  date: string;
  professorId: number | null;
  addressId: number | null;
  materialIds: number[];
  requiredMaterials: string[];
}

/** A field shorter than its minimum; the form shows `validation:<field>.minLength` with `min`. */
export type ClassEditErrors = Partial<Record<'title' | 'description', { min: number }>>;

export const TITLE_MIN = 3;
export const DESCRIPTION_MIN = 10;

/** Both fields may stay empty; once written they need a few characters. */
export function validateClassEdit(values: Pick<ClassEditValues, 'title' | 'description'>): ClassEditErrors {
  const errors: ClassEditErrors = {};
  const title = values.title.trim();
  const description = values.description.trim();
  if (title !== '' && title.length < TITLE_MIN) errors.title = { min: TITLE_MIN };
  if (description !== '' && description.length < DESCRIPTION_MIN) errors.description = { min: DESCRIPTION_MIN };
  return errors;
}

/**
 * The update body. A new date moves the class; picking its scheduled minute
 * again moves it back ("normal", no date: the service clears the moved date).
 */
export function buildClassUpdate(record: ClassRecord, values: ClassEditValues, zone: string): ClassUpdate {
  const body: ClassUpdate = {
    title: values.title.trim() || text(record.title) || '',
    description: values.description.trim() || text(record.description) || '',
    professor_id: values.professorId,
    address_id: values.addressId,
    materials: values.materialIds,
    required_materials: values.requiredMaterials,
  };
  const picked = instantOfText(values.date, zone);
  if (picked === undefined || sameMinute(values.date, currentDate(record), zone)) return body;
  if (sameMinute(values.date, scheduledDate(record), zone)) return { ...body, status: 'normal' };
  return { ...body, actual_date: new Date(picked).toISOString(), status: 'moved' };
}
