/** A martial art; only sports with `canGraduate` hold graduations and paths. */
export interface Sport {
  id: number;
  name: string;
  slug: string;
  canGraduate: boolean;
}

/** A belt level of a sport, named in the interface language. */
export interface Grade {
  id: number;
  sportId?: number;
  code: string;
  name: string;
  primaryColor: string;
  secondaryColor?: string | null;
  sortOrder: number;
  isChildGrade: boolean;
}

/** One promotion of a member. */
export interface Graduation {
  id: number;
  sportId: number;
  beltColor: string;
  dateAwarded: string;
  awardedBy?: string | null;
  notes?: string | null;
}

export interface GraduationInput {
  sportId: number;
  beltColor: string;
  dateAwarded: string;
  awardedBy?: string;
  notes?: string;
}

export type CriterionType = 'classes_attended' | 'competition_participations' | 'time_since_last_belt';

export const CRITERION_TYPES: readonly CriterionType[] = [
  'classes_attended',
  'competition_participations',
  'time_since_last_belt',
];

export interface PathCriterion {
  type: CriterionType;
  threshold: number;
  minMonths?: number | null;
}

export interface GraduationPath {
  id: number;
  sportId: number;
  gradeId: number;
  name: string;
  description?: string | null;
  active: boolean;
  criteria: PathCriterion[];
  qualifiedStudentCount?: number | null;
  totalStudentCount?: number | null;
}

export interface GraduationPathInput {
  sportId: number;
  gradeId: number;
  name: string;
  description: string;
  active: boolean;
  criteria: PathCriterion[];
}

export interface PathStats {
  qualifiedStudents: number;
  totalStudents: number;
  percentage: number;
}

export interface PathStudent {
  userId: number;
  firstName: string;
  lastName: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  globalPercent: number;
  completed: boolean;
}

export interface PageMeta {
  total: number;
  page: number;
  perPage: number;
}

export interface PathStudentsPage {
  data: PathStudent[];
  meta: PageMeta;
}

export interface CriterionProgress {
  type: CriterionType;
  value: number;
  threshold: number;
  months?: number | null;
  minMonths?: number | null;
  percentage?: number | null;
}

export interface ProgressMember {
  userId: number;
  firstName: string;
  lastName: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
}

export interface StudentProgress {
  items: CriterionProgress[];
  user?: ProgressMember | null;
  /** When the student joined the academy. */
  joinedAt?: string | null;
  globalPercent?: number;
  completed?: boolean;
}

export interface BeltAnalytics {
  /** The grade reached; older answers name it only. */
  grade: Grade | string;
  studentCount: number;
  avgDays: number;
  medianDays: number;
  minDays: number;
  maxDays: number;
}

export interface PathAnalytics {
  belts: BeltAnalytics[];
}
