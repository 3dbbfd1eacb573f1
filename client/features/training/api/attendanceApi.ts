import { apiClient, unwrapData } from '@/core/api/apiClient';
import type {
  AttendanceStatistics,
  MonthlySeries,
  SeriesParams,
  StatsPeriod,
  TagCount,
  TagPeriod,
  WeeklySeries,
} from '@/features/training/attendance/stats/statsTypes';

export type AttendanceStatus = 'attended' | 'absent';

export interface AttendanceMark {
  studentId: number;
  status: AttendanceStatus;
}

const classBase = (classId: number) => `/api/classes/${classId}`;

/** Whose figures: the signed-in member's own routes, or another member's. */
export type Member = 'me' | number;
const memberBase = (member: Member) => `/api/users/${member === 'me' ? 'me' : member}/attendance`;

/** Marking students present or absent, and reading a class's records. */
export const attendanceApi = {
  async markOne(classId: number, studentId: number, body: { status: AttendanceStatus } & Record<string, unknown>): Promise<unknown> {
    const answer = await apiClient.post(`${classBase(classId)}/students/${studentId}/attendance`, body);
    return unwrapData(answer.body);
  },
  async markMany(classId: number, attendance: readonly AttendanceMark[]): Promise<unknown> {
    const answer = await apiClient.post(`${classBase(classId)}/attendance/bulk`, { attendance });
    return unwrapData(answer.body);
  },
  async classAttendance(classId: number): Promise<unknown[]> {
    const answer = await apiClient.get(`${classBase(classId)}/attendance`);
    const data = unwrapData<unknown>(answer.body);
    return Array.isArray(data) ? data : [];
  },
  async statistics(member: Member, academyId: number, period: StatsPeriod): Promise<AttendanceStatistics> {
    const answer = await apiClient.get(memberBase(member), { params: { academy_id: academyId, period } });
    return unwrapData<AttendanceStatistics>(answer.body);
  },
  async weeklySeries(member: Member, academyId: number, params: SeriesParams): Promise<WeeklySeries> {
    const answer = await apiClient.get(`${memberBase(member)}/timeseries/weekly`, { params: { ...params, academy_id: academyId } });
    return unwrapData<WeeklySeries>(answer.body);
  },
  async monthlySeries(member: Member, academyId: number, params: SeriesParams): Promise<MonthlySeries> {
    const answer = await apiClient.get(`${memberBase(member)}/timeseries/monthly`, { params: { ...params, academy_id: academyId } });
    return unwrapData<MonthlySeries>(answer.body);
  },
  async byTag(member: Member, academyId: number, period: TagPeriod): Promise<TagCount[]> {
    const answer = await apiClient.get(`${memberBase(member)}/by-tag`, { params: { academy_id: academyId, period } });
    const data = unwrapData<{ tags?: unknown }>(answer.body);
    return Array.isArray(data?.tags) ? (data.tags as TagCount[]) : [];
  },
};
