import { apiClient, unwrapData, type QueryParams } from '@/core/api/apiClient';
import type {
  AssistantList,
  AssistantSummary,
  ClassRecord,
  ClassUpdate,
  ClassesQuery,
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

/** The service family of classes and recurrence rules. */
export const classesApi = {
  async listAll(): Promise<ClassRecord[]> {
    return listOf<ClassRecord>((await apiClient.get('/api/classes')).body);
  },

  async listForAcademy(academyId: number, query: ClassesQuery = {}): Promise<ClassRecord[]> {
    const response = await apiClient.get(`/api/academies/${academyId}/classes`, { params: queryParams(query) });
    return listOf<ClassRecord>(response.body);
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
