import { apiClient, unwrapData, type QueryParams } from '@/core/api/apiClient';
import type {
  GraduationPath,
  GraduationPathInput,
  PathAnalytics,
  PathStats,
  PathStudentsPage,
  StudentProgress,
} from '@/features/training/api/types';

export const PATHS_STALE_MS = 3 * 60 * 1000;
export const PATH_STATS_STALE_MS = 5 * 60 * 1000;
export const PATH_STUDENTS_STALE_MS = 3 * 60 * 1000;
export const PATH_STUDENTS_GC_MS = 5 * 60 * 1000;
export const PATH_ANALYTICS_STALE_MS = 10 * 60 * 1000;
export const PATH_STUDENTS_PER_PAGE = 20;

export interface PathStudentFilters {
  completed?: boolean;
  minPercent?: number;
  maxPercent?: number;
}

export const graduationPathKeys = {
  all: () => ['graduation-paths'] as const,
  list: (academyId: number) => ['graduation-paths', academyId] as const,
  detail: (academyId: number, pathId: number) => ['graduation-paths', academyId, pathId] as const,
  stats: (academyId: number, pathId: number) => ['graduation-path-stats', academyId, pathId] as const,
  students: (academyId: number, pathId: number, filters: PathStudentFilters) =>
    ['graduation-path-students', academyId, pathId, filters] as const,
  progress: (academyId: number, pathId: number, userId: number) =>
    ['graduation-path-progress', academyId, pathId, userId] as const,
  analytics: (academyId: number, sportId: number) => ['graduation-path-analytics', academyId, sportId] as const,
};

/** Every key a path change can make stale. */
export const PATH_DEPENDENT_KEYS = [
  ['graduation-paths'],
  ['graduation-path-stats'],
  ['graduation-path-students'],
  ['graduation-path-progress'],
  ['graduation-path-analytics'],
] as const;

const base = (academyId: number) => `/api/academies/${academyId}/graduation-paths`;

const finiteOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** A students page; a missing or partial `meta` takes its defaults. */
export function readStudentsPage(body: unknown): PathStudentsPage {
  const record = (typeof body === 'object' && body !== null ? body : {}) as Record<string, unknown>;
  const data = Array.isArray(record.data) ? (record.data as PathStudentsPage['data']) : [];
  const meta = (typeof record.meta === 'object' && record.meta !== null ? record.meta : {}) as Record<string, unknown>;
  return {
    data,
    meta: { total: finiteOr(meta.total, 0), page: finiteOr(meta.page, 1), perPage: finiteOr(meta.perPage ?? meta.per_page, 20) },
  };
}

/** A path as the screens read it: a missing or null criteria list is an empty one. */
export function readPath(body: unknown): GraduationPath {
  const record = (typeof body === 'object' && body !== null ? body : {}) as GraduationPath;
  return { ...record, criteria: Array.isArray(record.criteria) ? record.criteria : [] };
}

/** Path statistics; absent figures count as zero. */
export function readPathStats(body: unknown): PathStats {
  const record = (typeof body === 'object' && body !== null ? body : {}) as Record<string, unknown>;
  return {
    qualifiedStudents: finiteOr(record.qualifiedStudents, 0),
    totalStudents: finiteOr(record.totalStudents, 0),
    percentage: finiteOr(record.percentage, 0),
  };
}

/** The page after this one, while page × perPage is below the total. */
export function nextStudentsPage(page: PathStudentsPage): number | undefined {
  const { total, page: current, perPage } = page.meta;
  return current * perPage < total ? current + 1 : undefined;
}

export const graduationPathsApi = {
  async list(academyId: number): Promise<GraduationPath[]> {
    const response = await apiClient.get(base(academyId));
    const data = unwrapData<unknown>(response.body);
    return Array.isArray(data) ? data.map(readPath) : [];
  },

  async get(academyId: number, pathId: number): Promise<GraduationPath> {
    const response = await apiClient.get(`${base(academyId)}/${pathId}`);
    return readPath(unwrapData(response.body));
  },

  async ofGrade(academyId: number, gradeId: number): Promise<GraduationPath> {
    const response = await apiClient.get(`${base(academyId)}/grade/${gradeId}`);
    return readPath(unwrapData(response.body));
  },

  async create(academyId: number, input: GraduationPathInput): Promise<GraduationPath> {
    const response = await apiClient.post(base(academyId), input);
    return readPath(unwrapData(response.body));
  },

  async update(academyId: number, pathId: number, input: GraduationPathInput): Promise<GraduationPath> {
    const response = await apiClient.put(`${base(academyId)}/${pathId}`, input);
    return readPath(unwrapData(response.body));
  },

  async remove(academyId: number, pathId: number): Promise<void> {
    await apiClient.delete(`${base(academyId)}/${pathId}`);
  },

  async progress(academyId: number, pathId: number, userId: number): Promise<StudentProgress> {
    const response = await apiClient.get(`${base(academyId)}/${pathId}/progress/${userId}`);
    const data = unwrapData<unknown>(response.body);
    if (Array.isArray(data)) return { items: data as StudentProgress['items'] };
    const record = (data ?? {}) as Partial<StudentProgress>;
    return { ...record, items: Array.isArray(record.items) ? record.items : [] };
  },

  async stats(academyId: number, pathId: number): Promise<PathStats> {
    const response = await apiClient.get(`${base(academyId)}/${pathId}/stats`);
    return readPathStats(unwrapData(response.body));
  },

  async analytics(academyId: number, sportId: number): Promise<PathAnalytics> {
    const response = await apiClient.get(`${base(academyId)}/analytics`, { params: { sportId } });
    const data = unwrapData<Partial<PathAnalytics> | null>(response.body);
    return { belts: Array.isArray(data?.belts) ? data.belts : [] };
  },

  async students(academyId: number, pathId: number, page: number, filters: PathStudentFilters): Promise<PathStudentsPage> {
    const params: QueryParams = { page, per_page: PATH_STUDENTS_PER_PAGE };
    if (filters.minPercent !== undefined) params.minPercent = filters.minPercent;
    if (filters.maxPercent !== undefined) params.maxPercent = filters.maxPercent;
    if (filters.completed !== undefined) params.completed = filters.completed;
    const response = await apiClient.get(`${base(academyId)}/${pathId}/students`, { params });
    return readStudentsPage(response.body);
  },
};
