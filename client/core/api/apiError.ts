/** What every failed service call rejects with: a plain record, not an exception. */
export interface ApiError {
  message: string;
  /** HTTP status; 500 when no answer arrived. */
  status: number;
  /** The service's per-field details, passed through. */
  errors?: unknown;
  /** The service's error code (`subscription_required`, …), when its answer names one. */
  code?: string;
}

export function isApiError(value: unknown): value is ApiError {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.message === 'string' && typeof record.status === 'number';
}

/** The message the service put in an error body, if any. */
export function serverMessageOf(body: unknown): string | undefined {
  if (typeof body !== 'object' || body === null) return undefined;
  const record = body as Record<string, unknown>;
  if (typeof record.message === 'string') return record.message;
  if (typeof record.error === 'string') return record.error;
  if (typeof record.error === 'object' && record.error !== null) {
    const nested = (record.error as Record<string, unknown>).message;
    if (typeof nested === 'string') return nested;
  }
  return undefined;
}
