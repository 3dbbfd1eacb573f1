// What the class page shows of a stored class: its people, counts and times.
import type { ClassRecord } from '@/features/training/classes/api/types';
import { classPageStart } from '@/features/training/classes/page/classPermissions';
import { MINUTE_MS } from '@/features/training/classes/recurrence/wallClock';

export interface Person {
  id: number;
  firstName: string;
  lastName: string;
  pictureUrl: string | null;
  beltColor: string | null;
}

type Row = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const rows = (value: unknown): Row[] => (Array.isArray(value) ? value.filter((row): row is Row => typeof row === 'object' && row !== null) : []);

/** A person as the service sends one, camelCase or snake_case. */
export function personOf(row: Row, idField = 'id'): Person | null {
  const id = row[idField] ?? row.id;
  if (typeof id !== 'number') return null;
  return {
    id,
    firstName: text(row.firstName ?? row.first_name),
    lastName: text(row.lastName ?? row.last_name),
    pictureUrl: text(row.profilePictureUrl ?? row.profile_picture_url) || null,
    beltColor: text(row.beltColor ?? row.belt_color) || null,
  };
}

export const fullName = (person: Pick<Person, 'firstName' | 'lastName'>) => `${person.firstName} ${person.lastName}`.trim();

export function studentsOf(record: ClassRecord): Person[] {
  return rows(record.students).flatMap((row) => personOf(row) ?? []);
}

/** Each student's recorded attendance ("attended", "absent"), by student id. */
export function attendanceByStudent(record: ClassRecord): Map<number, string> {
  const marks = new Map<number, string>();
  for (const row of rows(record.student_classes)) {
    const student = row.student as Row | undefined;
    const id = typeof student?.id === 'number' ? student.id : row.student_id;
    if (typeof id === 'number' && typeof row.status === 'string') marks.set(id, row.status);
  }
  return marks;
}

export interface AttendanceCounts {
  present: number;
  absent: number;
  notMarked: number;
}

/** The students card's pills; null while no attendance has been recorded. */
export function attendanceCounts(students: readonly Person[], marks: ReadonlyMap<number, string>): AttendanceCounts | null {
  let present = 0;
  let absent = 0;
  for (const student of students) {
    const mark = marks.get(student.id);
    if (mark === 'attended') present += 1;
    else if (mark === 'absent') absent += 1;
  }
  if (present + absent === 0) return null;
  return { present, absent, notMarked: students.length - present - absent };
}

/** The professor as the record names it: its object, else the first of `professors`. */
export function professorOf(record: ClassRecord): Person | null {
  if (typeof record.professor === 'object' && record.professor !== null) return personOf(record.professor as Row);
  return rows(record.professors).map((row) => personOf(row)).find((person) => person !== null) ?? null;
}

export function materialsOf(record: ClassRecord): Row[] {
  return rows(record.materials).sort((a, b) => Number(a.id) - Number(b.id));
}

const YOUTUBE_HOSTS = /(^|\.)(youtube\.com|youtu\.be)$/i;

function isYouTubeLink(link: unknown): boolean {
  try {
    return typeof link === 'string' && YOUTUBE_HOSTS.test(new URL(link.includes('://') ? link : `https://${link}`).hostname);
  } catch {
    return false;
  }
}

/** Attached materials that carry a YouTube link. */
export function videoCount(record: ClassRecord): number {
  return materialsOf(record).filter((material) => isYouTubeLink(material.youtube_link)).length;
}

/** The class page's times: its effective start, and a length of 90 minutes when none is set. */
export function storedClassTimes(record: ClassRecord, zone: string): { start: number; end: number; duration: number } | undefined {
  const start = classPageStart(record, zone);
  if (start === undefined) return undefined;
  const duration = typeof record.duration_min === 'number' && record.duration_min > 0 ? record.duration_min : 90;
  return { start, end: start + duration * MINUTE_MS, duration };
}
