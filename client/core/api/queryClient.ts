import { QueryCache, QueryClient } from '@tanstack/react-query';
import { isApiError } from '@/core/api/apiError';

const NO_RETRY_STATUSES = new Set([401, 403, 404]);
const MAX_QUERY_RETRIES = 3;
const MAX_MUTATION_RETRIES = 2;
const UNAUTHORISED_CLEAR_INTERVAL_MS = 1000;

function statusOf(error: unknown): number | undefined {
  return isApiError(error) ? error.status : undefined;
}

export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  const status = statusOf(error);
  if (status !== undefined && NO_RETRY_STATUSES.has(status)) return false;
  return failureCount < MAX_QUERY_RETRIES;
}

export function queryRetryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** attempt, 30_000);
}

export function shouldRetryMutation(failureCount: number, error: unknown): boolean {
  const status = statusOf(error);
  return status !== undefined && status >= 500 && failureCount < MAX_MUTATION_RETRIES;
}

export function createQueryClient(): QueryClient {
  let lastUnauthorisedClear = Number.NEGATIVE_INFINITY;
  const client: QueryClient = new QueryClient({
    queryCache: new QueryCache({
      onError: (error) => {
        if (statusOf(error) !== 401) return;
        const now = Date.now();
        if (now - lastUnauthorisedClear < UNAUTHORISED_CLEAR_INTERVAL_MS) return;
        lastUnauthorisedClear = now;
        client.clear();
      },
    }),
    defaultOptions: {
      queries: {
        staleTime: 0,
        gcTime: 0,
        retry: shouldRetryQuery,
        retryDelay: queryRetryDelay,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
      },
      mutations: {
        retry: shouldRetryMutation,
      },
    },
  });
  return client;
}

/** The one query cache shared by every screen. */
export const queryClient = createQueryClient();
