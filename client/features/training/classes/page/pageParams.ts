// What `/course-modal` was opened with: a stored class, or a rule's occurrence
// that is stored on arrival.
import { MINUTE_MS, instantOfText } from '@/features/training/classes/recurrence/wallClock';

export const SCROLL_TARGETS = ['students', 'assistants', 'materials', 'tags', 'videos'] as const;
export type ScrollTarget = (typeof SCROLL_TARGETS)[number];

export interface OccurrenceParams {
  ruleId: number;
  academyId: number;
  /** The occurrence's ISO start, sent as `class_date`. */
  date: string;
  title: string;
  description: string;
  durationMin: number | null;
  startDate: string;
  endDate: string;
}

export type CoursePageParams =
  | { kind: 'stored'; id: number; academyId: number | null }
  | ({ kind: 'occurrence' } & OccurrenceParams)
  | { kind: 'invalid' };

function positiveId(text: string | null): number | null {
  const id = Number(text);
  return text && Number.isInteger(id) && id > 0 ? id : null;
}

/** Reads the page's query; an occurrence without an academy takes the active one. */
export function readCoursePageParams(params: URLSearchParams, activeAcademyId: number | null): CoursePageParams {
  const id = positiveId(params.get('id'));
  const academyId = positiveId(params.get('academyId'));
  if (id !== null) return { kind: 'stored', id, academyId };
  const ruleId = positiveId(params.get('recurrenceRuleId'));
  const date = params.get('date') || params.get('start_date') || '';
  const occurrenceAcademy = academyId ?? activeAcademyId;
  if (ruleId === null || date === '' || occurrenceAcademy === null) return { kind: 'invalid' };
  const duration = Number(params.get('duration_min'));
  return {
    kind: 'occurrence',
    ruleId,
    academyId: occurrenceAcademy,
    date,
    title: params.get('title') ?? '',
    description: params.get('description') ?? '',
    durationMin: Number.isFinite(duration) && duration > 0 ? duration : null,
    startDate: params.get('start_date') ?? '',
    endDate: params.get('end_date') ?? '',
  };
}

export function scrollTargetOf(params: URLSearchParams): ScrollTarget | null {
  const wanted = params.get('scrollTo');
  return (SCROLL_TARGETS as readonly string[]).includes(wanted ?? '') ? (wanted as ScrollTarget) : null;
}

/** The stored class's page, keeping where to scroll: the address the page swaps to once the occurrence is stored. */
export function storedPagePath(id: number, academyId: number, scrollTo: ScrollTarget | null): string {
  const query = new URLSearchParams({ id: String(id), academyId: String(academyId) });
  if (scrollTo) query.set('scrollTo', scrollTo);
  return `/course-modal?${query.toString()}`;
}

export interface OccurrenceTimes {
  start: number;
  end: number;
  duration: number;
}

/** Before it is stored, an occurrence shows its own times: start, else date, else now; 60 minutes by default. */
export function occurrenceTimes(occurrence: OccurrenceParams, zone: string, now: number): OccurrenceTimes {
  const start = instantOfText(occurrence.startDate, zone) ?? instantOfText(occurrence.date, zone) ?? now;
  const duration = occurrence.durationMin ?? 60;
  const end = instantOfText(occurrence.endDate, zone) ?? start + duration * MINUTE_MS;
  return { start, end, duration };
}
