import { apiClient, unwrapData, type ApiResponse } from '@/core/api/apiClient';

export interface QrToken {
  token_id: number;
  /** The secret: 43 or 44 characters of the URL-safe Base64 alphabet. */
  token: string;
  /** The check-in link the QR code encodes. */
  qr_url: string;
  expires_at: string;
  usage_count: number;
}

/** The active code, with the service's clock at the time of the answer. */
export interface QrTokenState {
  has_active_token: boolean;
  token: QrToken | null;
  /** Service clock minus local clock, in ms (0 when the answer gave no `Date`). */
  clockOffsetMs: number;
}

export interface ValidationAnswer {
  message: string;
  class_id: number | null;
  class_title: string;
}

const codePath = (classId: number) => `/api/classes/${classId}/attendance/qr-token`;

/** How far the service's clock is ahead of ours, from an answer's `Date` header. */
export function clockOffsetOf(dateHeader: string | null | undefined, receivedAt: number): number {
  if (!dateHeader) return 0;
  const serverNow = Date.parse(dateHeader);
  return Number.isFinite(serverNow) ? serverNow - receivedAt : 0;
}

function readToken(value: unknown): QrToken | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  if (typeof row.token !== 'string' || typeof row.expires_at !== 'string') return null;
  return {
    token_id: typeof row.token_id === 'number' ? row.token_id : 0,
    token: row.token,
    qr_url: typeof row.qr_url === 'string' ? row.qr_url : '',
    expires_at: row.expires_at,
    usage_count: typeof row.usage_count === 'number' ? row.usage_count : 0,
  };
}

function stateOf(answer: ApiResponse<unknown>, receivedAt: number, generated: boolean): QrTokenState {
  const data = unwrapData<unknown>(answer.body);
  const clockOffsetMs = clockOffsetOf(answer.headers.get('Date'), receivedAt);
  if (generated) {
    const token = readToken(data);
    return { has_active_token: token !== null, token, clockOffsetMs };
  }
  const record = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
  const token = record.has_active_token === true ? readToken(record.token) : null;
  return { has_active_token: token !== null, token, clockOffsetMs };
}

/** Check-in codes: generate, read the active one, deactivate, and check in with one. */
export const qrAttendanceApi = {
  async generate(classId: number, expiresInMinutes?: number): Promise<QrTokenState> {
    const answer = await apiClient.post(codePath(classId), expiresInMinutes === undefined ? {} : { expires_in_minutes: expiresInMinutes });
    return stateOf(answer, Date.now(), true);
  },
  async active(classId: number): Promise<QrTokenState> {
    const answer = await apiClient.get(codePath(classId));
    return stateOf(answer, Date.now(), false);
  },
  async deactivate(classId: number, tokenId: number): Promise<void> {
    await apiClient.delete(`${codePath(classId)}/${tokenId}`);
  },
  async validate(token: string): Promise<ValidationAnswer> {
    const answer = await apiClient.post('/api/classes/attendance/validate', { token });
    const data = unwrapData<unknown>(answer.body);
    const record = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
    return {
      message: typeof record.message === 'string' ? record.message : '',
      class_id: typeof record.class_id === 'number' ? record.class_id : null,
      class_title: typeof record.class_title === 'string' ? record.class_title : '',
    };
  },
};
