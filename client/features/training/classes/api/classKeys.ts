// Query keys of the classes family.

export const classKeys = {
  /** Every `classes` entry: windows, the no-academy list and single classes. */
  all: () => ['classes'] as const,
  everyAcademy: () => ['classes', 'all'] as const,
  window: (academyId: number, start: string | undefined, end: string | undefined, perPage: number | undefined) =>
    ['classes', 'academy', academyId, start, end, perPage] as const,
  detail: (academyId: number, classId: number) => ['classes', academyId, classId] as const,
  materials: (classId: number) => ['class-materials', classId] as const,
  /** Every `owner-classes` entry, whatever the academy. */
  ownerAll: () => ['owner-classes'] as const,
  owner: (academyId: number) => ['owner-classes', academyId] as const,
  ownerPages: (academyId: number, pageSize: number, ratedFilter: string | undefined) =>
    ['owner-classes-paginated', academyId, pageSize, ratedFilter] as const,
  byRule: (academyId: number, ruleId: number) => ['classes-by-rule', academyId, ruleId] as const,
  assistants: (classId: number) => ['assistant-professors', classId] as const,
  ratingAverage: (classId: number) => ['class-rating-average', classId] as const,
  studentsSummary: (classId: number) => ['class-students-summary', classId] as const,
};

export const ruleKeys = {
  list: (academyId: number) => ['recurrence-rules', academyId] as const,
  owner: (academyId: number) => ['owner-recurrence-rules', academyId] as const,
};

/** Competitions as the schedule reads them (the competitions screens share these keys). */
export const competitionKeys = {
  academy: (academyId: number) => ['competitions', academyId] as const,
  user: (userId: number) => ['user-competitions', userId, false] as const,
};
