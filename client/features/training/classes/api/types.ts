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

export type { ClassRecord, RecurrenceRule };
