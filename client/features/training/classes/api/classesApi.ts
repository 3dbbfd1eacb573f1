import { apiClient, unwrapData, type QueryParams } from '@/core/api/apiClient';
import type {
  AssistantList,
  AssistantSummary,
  ClassRecord,
  ClassUpdate,
  ClassesQuery,
  Competition,
  RatingAverage,
  RecurrenceRule,
  RecurrenceRuleInput,
  StudentRatingSummary,
} from '@/features/training/classes/api/types';

const rulesBase = (academyId: number) => `/api/academies/${academyId}/recurrence-rules`;
const ruleClasses = (academyId: number, ruleId: number) => `${rulesBase(academyId)}/${ruleId}/classes`;
const classPath = (classId: number) => `/api/classes/${classId}`;

const finiteOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

function listOf<T>(body: unknown): T[] {
  const data = unwrapData<unknown>(body);
  return Array.isArray(data) ? (data as T[]) : [];
}

function queryParams(query: ClassesQuery): QueryParams {
  const params: QueryParams = {};
  if (query.page !== undefined) params.page = query.page;
  if (query.perPage !== undefined) params.per_page = query.perPage;
  if (query.startDate !== undefined) params.start_date = query.startDate;
  if (query.endDate !== undefined) params.end_date = query.endDate;
  if (query.ratedFilter !== undefined) params.rated_filter = query.ratedFilter;
  return params;
}

/** Assistants as the class page reads them: each with `userId` (older answers name it `id`). */
export function readAssistants(body: unknown): AssistantList {
  const data = unwrapData<unknown>(body);
  const record = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
  const raw = Array.isArray(data) ? data : Array.isArray(record.assistants) ? record.assistants : [];
  const assistants = (raw as Record<string, unknown>[]).map(
    (entry) => ({ ...entry, userId: finiteOr(entry.userId ?? entry.id, 0) }) as AssistantSummary,
  );
  return { assistants, total: finiteOr(record.total, assistants.length) };
}

/** Never more pages than this in one list, whatever the service answers. */
const MAX_PAGES = 100;

/**
 * Every class of the window, page after page while pages come back full: one
 * page of `per_page` may not hold them all. Stops too when a page brings no
 * class not seen yet (a service that ignores `page`).
 */
async function listEveryPage(academyId: number, query: ClassesQuery & { perPage: number }): Promise<ClassRecord[]> {
  const seen = new Set<number>();
  const classes: ClassRecord[] = [];
  for (let page = 1; page <= MAX_PAGES; page += 1) {
    const batch = await classesApi.listForAcademy(academyId, { ...query, page });
    const fresh = batch.filter((record) => !seen.has(record.id));
    for (const record of fresh) seen.add(record.id);
    classes.push(...fresh);
    if (batch.length < query.perPage || fresh.length === 0) break;
  }
  return classes;
}

/** The competitions of the viewer: a list of participations, or those and the followed ones. */
function competitionsOfParticipations(body: unknown): Competition[] {
  const data = unwrapData<unknown>(body);
  const record = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
  const entries = Array.isArray(data) ? data : [record.participations, record.followed].flatMap((list) => (Array.isArray(list) ? list : []));
  const byId = new Map<number, Competition>();
  for (const entry of entries as Record<string, unknown>[]) {
    const competition = (entry?.competition ?? null) as Competition | null;
    if (competition && typeof competition.id === 'number') byId.set(competition.id, competition);
  }
  return [...byId.values()];
}

/** The service family of classes and recurrence rules. */
export const classesApi = {
  async listAll(): Promise<ClassRecord[]> {
    return listOf<ClassRecord>((await apiClient.get('/api/classes')).body);
  },

  async listForAcademy(academyId: number, query: ClassesQuery = {}): Promise<ClassRecord[]> {
    const response = await apiClient.get(`/api/academies/${academyId}/classes`, { params: queryParams(query) });
    return listOf<ClassRecord>(response.body);
  },

  /** The whole window, asked `perPage` at a time. */
  listWindow(academyId: number, query: ClassesQuery & { perPage: number }): Promise<ClassRecord[]> {
    return listEveryPage(academyId, query);
  },

  async get(classId: number): Promise<ClassRecord> {
    return unwrapData<ClassRecord>((await apiClient.get(classPath(classId))).body);
  },

  async update(classId: number, changes: ClassUpdate): Promise<ClassRecord> {
    return unwrapData<ClassRecord>((await apiClient.put(classPath(classId), changes)).body);
  },

  async remove(classId: number): Promise<void> {
    await apiClient.delete(classPath(classId));
  },

  async cancel(classId: number, reason: string): Promise<void> {
    await apiClient.post(`${classPath(classId)}/cancel`, { reason });
  },

  async reactivate(classId: number): Promise<void> {
    await apiClient.post(`${classPath(classId)}/reactivate`);
  },

  /** Enrols the requesting user. */
  async join(classId: number): Promise<void> {
    await apiClient.post(`${classPath(classId)}/join`);
  },

  /** Ends the requesting user's enrolment (the service keeps the row, marked canceled). */
  async leave(classId: number): Promise<void> {
    await apiClient.post(`${classPath(classId)}/leave`);
  },

  async academyCompetitions(academyId: number): Promise<Competition[]> {
    return listOf<Competition>((await apiClient.get(`/api/academies/${academyId}/competitions`)).body);
  },

  async userCompetitions(userId: number): Promise<Competition[]> {
    return competitionsOfParticipations((await apiClient.get(`/api/users/${userId}/competitions`)).body);
  },

  async ratingAverage(classId: number): Promise<RatingAverage> {
    const data = unwrapData<Partial<RatingAverage> | null>((await apiClient.get(`${classPath(classId)}/ratings/average`)).body);
    return { average: finiteOr(data?.average, 0), count: finiteOr(data?.count, 0) };
  },

  async ratingSummary(classId: number): Promise<StudentRatingSummary[]> {
    return listOf<StudentRatingSummary>((await apiClient.get(`${classPath(classId)}/ratings/summary`)).body);
  },

  async assistants(classId: number): Promise<AssistantList> {
    return readAssistants((await apiClient.get(`${classPath(classId)}/assistant-professors`)).body);
  },

  async addAssistant(classId: number, userId: number): Promise<void> {
    await apiClient.post(`${classPath(classId)}/assistant-professors`, { userId });
  },

  async addAssistants(classId: number, userIds: number[]): Promise<void> {
    await apiClient.post(`${classPath(classId)}/assistant-professors/bulk`, { userIds });
  },

  async removeAssistant(classId: number, userId: number): Promise<void> {
    await apiClient.delete(`${classPath(classId)}/assistant-professors/${userId}`);
  },

  async listRules(academyId: number): Promise<RecurrenceRule[]> {
    return listOf<RecurrenceRule>((await apiClient.get(rulesBase(academyId))).body);
  },

  async createRule(academyId: number, input: RecurrenceRuleInput): Promise<RecurrenceRule> {
    return unwrapData<RecurrenceRule>((await apiClient.post(rulesBase(academyId), input)).body);
  },

  async updateRule(academyId: number, ruleId: number, input: RecurrenceRuleInput): Promise<RecurrenceRule> {
    return unwrapData<RecurrenceRule>((await apiClient.put(`${rulesBase(academyId)}/${ruleId}`, input)).body);
  },

  async removeRule(academyId: number, ruleId: number): Promise<void> {
    await apiClient.delete(`${rulesBase(academyId)}/${ruleId}`);
  },

  /** The stored class of the rule's occurrence starting at `classDate` (its ISO start), created when missing. */
  async materialise(academyId: number, ruleId: number, classDate: string): Promise<ClassRecord> {
    return unwrapData<ClassRecord>((await apiClient.put(ruleClasses(academyId, ruleId), { class_date: classDate })).body);
  },

  async ruleClasses(academyId: number, ruleId: number): Promise<ClassRecord[]> {
    return listOf<ClassRecord>((await apiClient.get(ruleClasses(academyId, ruleId))).body);
  },

  async updateRuleClass(academyId: number, ruleId: number, classId: number, changes: ClassUpdate): Promise<ClassRecord> {
    return unwrapData<ClassRecord>((await apiClient.put(`${ruleClasses(academyId, ruleId)}/${classId}`, changes)).body);
  },

  async cancelRuleClass(academyId: number, ruleId: number, classId: number, reason?: string): Promise<void> {
    await apiClient.delete(`${ruleClasses(academyId, ruleId)}/${classId}`, reason === undefined ? undefined : { body: { reason } });
  },
};
