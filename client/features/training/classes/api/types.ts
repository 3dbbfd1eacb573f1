import type { ClassRecord, DayOfWeek, Frequency, OccurrenceStatus, RecurrenceRule } from '@/features/training/classes/recurrence/types';

/** A window and page of an academy's classes; each part is sent only when given. */
export interface ClassesQuery {
  page?: number;
  perPage?: number;
  startDate?: string;
  endDate?: string;
  ratedFilter?: string;
}

/** The fields a single-class edit may send. */
export interface ClassUpdate {
  title?: string;
  description?: string;
  professor_id?: number | null;
  address_id?: number | null;
  materials?: number[];
  required_materials?: string[];
  actual_date?: string | null;
  status?: OccurrenceStatus;
  material_tag_ids?: number[];
}

/** A rule as the rule form sends it. */
export interface RecurrenceRuleInput {
  title: string;
  description: string;
  frequency: Frequency;
  interval: number;
  start_date: string;
  duration_min: number;
  max_capacity: number | null;
  professor_id: number | null;
  address_id: number | null;
  required_materials: string[];
  difficulty: string | null;
  need_subscription: boolean;
  sport_id: number | null;
  by_day?: DayOfWeek[];
  until?: string;
  count?: number;
  assistant_ids?: number[];
}

export interface AssistantSummary {
  userId: number;
  firstName?: string;
  lastName?: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  [field: string]: unknown;
}

export interface AssistantList {
  assistants: AssistantSummary[];
  total: number;
}

export interface RatingAverage {
  average: number;
  count: number;
}

export interface StudentRatingSummary {
  student_id: number;
  [field: string]: unknown;
}

/** A person as class records name them (the service sends both spellings of the names). */
export interface PersonSummary {
  id: number;
  firstName?: string;
  lastName?: string;
  first_name?: string;
  last_name?: string;
  name?: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  [field: string]: unknown;
}

/** The requesting user's enrolment in a class. */
export type EnrollmentState = 'booked' | 'attended' | 'canceled';

/** What a class record says about its people, its capacity and the requesting user. */
export interface ClassViewerFields {
  is_enrolled?: boolean;
  enrollment_status?: EnrollmentState | string | null;
  participants_count?: number;
  need_rating?: boolean;
  need_subscription?: boolean;
  max_capacity?: number | null;
  professor_id?: number | null;
  professor?: PersonSummary | null;
  professors?: PersonSummary[];
  assistants?: PersonSummary[];
  assistant_ids?: number[];
  students?: PersonSummary[];
  student_classes?: { student?: { id: number }; status?: string }[];
  materials_count?: number;
  videos?: unknown[];
  sport?: { id: number; name?: string; slug?: string } | null;
}

/** One dated class of an academy, with the requesting user's fields. */
export type Class = ClassRecord & ClassViewerFields;

/** A competition as the schedule shows it. */
export interface Competition {
  id: number;
  name: string;
  city?: string;
  date: string;
  endDate?: string | null;
  [field: string]: unknown;
}

export type { ClassRecord, RecurrenceRule };
