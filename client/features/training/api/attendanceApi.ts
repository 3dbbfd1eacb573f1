import { apiClient, unwrapData } from '@/core/api/apiClient';

export type AttendanceStatus = 'attended' | 'absent';

export interface AttendanceMark {
  studentId: number;
  status: AttendanceStatus;
}

const classBase = (classId: number) => `/api/classes/${classId}`;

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
};
