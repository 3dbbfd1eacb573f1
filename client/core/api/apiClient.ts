import type { ApiError } from '@/core/api/apiError';
import { serverMessageOf } from '@/core/api/apiError';
import { getFriendlyErrorMessage } from '@/core/api/friendlyErrors';
import { isOpenPath, REFRESH_PATH } from '@/core/api/openPaths';
import { appSession, hasSession } from '@/core/api/session';
import { getApiBaseUrl } from '@/core/api/settings';
import { isTokenAboutToExpire, refreshAccessToken, refreshWithRetry, REFRESH_RETRY_DELAYS_MS } from '@/core/api/tokenRefresh';

export type QueryValue = string | number | boolean | null | undefined;
export type QueryParams = Record<string, QueryValue | readonly QueryValue[]>;

export interface RequestOptions {
  params?: QueryParams;
  headers?: Record<string, string>;
  signal?: AbortSignal;
}

/** The service's answer: status, headers and the parsed body. */
export interface ApiResponse<T = unknown> {
  status: number;
  headers: Headers;
  body: T;
}

export interface ApiClientOptions {
  timeoutMs?: number;
  refreshRetryDelaysMs?: readonly number[];
}

type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** Services read `data` when the service wrapped the payload in it. */
export function unwrapData<T>(body: unknown): T {
  if (typeof body === 'object' && body !== null && 'data' in body) return (body as { data: T }).data;
  return body as T;
}

function buildUrl(baseUrl: string, path: string, params: QueryParams | undefined, language: string): string {
  const url = new URL(`${baseUrl}${path.startsWith('/') ? path : `/${path}`}`);
  for (const [name, value] of Object.entries(params ?? {})) {
    if (name === 'lang') continue;
    const values = Array.isArray(value) ? value : [value];
    for (const item of values) {
      if (item !== undefined && item !== null) url.searchParams.append(name, String(item));
    }
  }
  url.searchParams.set('lang', language);
  return url.toString();
}

async function parseBody(response: Response): Promise<unknown> {
  const text = await response.text();
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function encodeBody(body: unknown, headers: Record<string, string>): BodyInit | undefined {
  if (body === undefined) return undefined;
  if (typeof FormData !== 'undefined' && body instanceof FormData) {
    // The multipart boundary must come from the runtime.
    delete headers['Content-Type'];
    return body;
  }
  return JSON.stringify(body);
}

/** The one HTTP client for the platform service. */
export class ApiClient {
  private readonly timeoutMs: number;
  private readonly refreshRetryDelaysMs: readonly number[];

  constructor(options: ApiClientOptions = {}) {
    this.timeoutMs = options.timeoutMs ?? 30_000;
    this.refreshRetryDelaysMs = options.refreshRetryDelaysMs ?? REFRESH_RETRY_DELAYS_MS;
  }

  get<T = unknown>(path: string, options?: RequestOptions): Promise<ApiResponse<T>> {
    return this.request<T>('GET', path, undefined, options);
  }

  post<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<ApiResponse<T>> {
    return this.request<T>('POST', path, body, options);
  }

  put<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<ApiResponse<T>> {
    return this.request<T>('PUT', path, body, options);
  }

  patch<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<ApiResponse<T>> {
    return this.request<T>('PATCH', path, body, options);
  }

  delete<T = unknown>(path: string, options?: RequestOptions & { body?: unknown }): Promise<ApiResponse<T>> {
    return this.request<T>('DELETE', path, options?.body, options);
  }

  async request<T>(method: Method, path: string, body: unknown, options: RequestOptions = {}): Promise<ApiResponse<T>> {
    const open = isOpenPath(path);
    let answer = await this.send(method, path, body, options, open);
    if (answer.status === 401 && !open && !path.includes(REFRESH_PATH) && hasSession()) {
      // One replay per request; a failed refresh reaches the caller unchanged.
      await refreshAccessToken();
      answer = await this.send(method, path, body, options, open);
    }
    if (answer.status >= 200 && answer.status < 300) {
      return { status: answer.status, headers: answer.headers, body: answer.body as T };
    }
    throw this.toApiError(answer.body, answer.status);
  }

  private async send(
    method: Method,
    path: string,
    body: unknown,
    options: RequestOptions,
    open: boolean,
  ): Promise<ApiResponse<unknown>> {
    const baseUrl = getApiBaseUrl();
    if (!open && hasSession() && !appSession.loggedOut && isTokenAboutToExpire()) {
      try {
        await refreshWithRetry(this.refreshRetryDelaysMs);
      } catch {
        console.warn('[Token] Proactive refresh failed after retries');
      }
    }
    const headers: Record<string, string> = { 'Content-Type': 'application/json', ...options.headers };
    if (!open && appSession.accessToken) headers.Authorization = `Bearer ${appSession.accessToken}`;
    const url = buildUrl(baseUrl, path, options.params, appSession.language);

    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, this.timeoutMs);
    const forwardAbort = () => controller.abort();
    if (options.signal?.aborted) controller.abort();
    options.signal?.addEventListener('abort', forwardAbort);
    try {
      const response = await fetch(url, {
        method,
        headers,
        body: encodeBody(body, headers),
        credentials: 'include',
        signal: controller.signal,
      });
      // The time-out covers the body too: a stalled answer must not hang the caller.
      return { status: response.status, headers: response.headers, body: await parseBody(response) };
    } catch {
      throw this.transportError(timedOut ? `timeout of ${this.timeoutMs}ms exceeded` : 'Network Error');
    } finally {
      clearTimeout(timer);
      options.signal?.removeEventListener('abort', forwardAbort);
    }
  }

  private transportError(transportMessage: string): ApiError {
    return { message: getFriendlyErrorMessage(undefined, transportMessage, undefined), status: 500 };
  }

  private toApiError(body: unknown, status: number): ApiError {
    const error: ApiError = {
      message: getFriendlyErrorMessage(serverMessageOf(body), undefined, status),
      status,
    };
    if (typeof body === 'object' && body !== null && 'errors' in body) {
      error.errors = (body as { errors: unknown }).errors;
    }
    const code = typeof body === 'object' && body !== null ? (body as { code?: unknown }).code : undefined;
    if (typeof code === 'string' && code !== '') error.code = code;
    return error;
  }
}

/** The client every service family uses. */
export const apiClient = new ApiClient();
