// Timetable records as the service sends them (snake_case), and the occurrences
// the client computes from rules.

export type Frequency = 'daily' | 'weekly' | 'monthly' | 'yearly';
export type DayOfWeek = 'MO' | 'TU' | 'WE' | 'TH' | 'FR' | 'SA' | 'SU';
export type OccurrenceStatus = 'normal' | 'moved' | 'canceled';

export interface RecurrenceRule {
  id?: number;
  academy_id?: number;
  title?: string;
  description?: string;
  /** Compared in lower case. */
  frequency: Frequency | string;
  interval: number;
  /** First class: local wall-clock date and time in the academy's zone. */
  start_date: string;
  /** A list, or (inside products) a JSON text of one. */
  by_day?: DayOfWeek[] | string[] | string | null;
  /** Last instant at which a class may start. */
  until?: string | null;
  count?: number | null;
  duration_min?: number | null;
  [field: string]: unknown;
}

export interface ClassRecord {
  id: number;
  academy_id?: number;
  recurrence_rule_id?: number | null;
  title?: string;
  status?: OccurrenceStatus | string;
  original_date?: string | null;
  actual_date?: string | null;
  duration_min?: number | null;
  [field: string]: unknown;
}

export interface Occurrence {
  occurrenceKey: string;
  recurrence_rule_id: number | undefined;
  title: string;
  description: string | undefined;
  start_date: string;
  end_date: string;
  duration_min: number;
  academy_id: number | undefined;
  isJoined: false;
  recurrence_rule: RecurrenceRule;
}

/** A stored class taken into the schedule: the record exists (not: the viewer joined it). */
export type ScheduledClass = ClassRecord & { isJoined: true };

export type ScheduleItem = Occurrence | ScheduledClass;
