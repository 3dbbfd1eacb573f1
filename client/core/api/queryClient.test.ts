import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ApiError } from '@/core/api/apiError';
import { createQueryClient, queryRetryDelay, shouldRetryMutation, shouldRetryQuery } from '@/core/api/queryClient';

const apiError = (status: number): ApiError => ({ status, message: 'x' });

afterEach(() => {
  vi.useRealTimers();
});

describe('query defaults', () => {
  it('has the shared defaults', () => {
    const client = createQueryClient();
    const queries = client.getDefaultOptions().queries;
    expect(queries).toMatchObject({ staleTime: 0, gcTime: 0, refetchOnWindowFocus: true, refetchOnReconnect: true });
  });

  it.each([
    [0, 401, false],
    [0, 403, false],
    [0, 404, false],
    [0, 500, true],
    [2, 500, true],
    [3, 500, false],
    [0, 400, true],
  ])('query retry after %i failures with status %i: %s', (failures, status, retry) => {
    expect(shouldRetryQuery(failures, apiError(status))).toBe(retry);
  });

  it('retries failures that carry no status', () => {
    expect(shouldRetryQuery(0, new Error('boom'))).toBe(true);
  });

  it.each([
    [0, 1000],
    [1, 2000],
    [2, 4000],
    [5, 30_000],
  ])('delay before retry %i is %i ms', (attempt, delay) => {
    expect(queryRetryDelay(attempt)).toBe(delay);
  });

  it.each([
    [0, 500, true],
    [1, 503, true],
    [2, 500, false],
    [0, 499, false],
    [0, 401, false],
  ])('mutation retry after %i failures with status %i: %s', (failures, status, retry) => {
    expect(shouldRetryMutation(failures, apiError(status))).toBe(retry);
  });
});

describe('queries against the cache', () => {
  async function attemptTimes(status: number): Promise<number[]> {
    vi.useFakeTimers();
    const client = createQueryClient();
    const start = Date.now();
    const times: number[] = [];
    const fetching = client
      .fetchQuery({
        queryKey: ['probe', status],
        queryFn: () => {
          times.push(Date.now() - start);
          return Promise.reject(apiError(status));
        },
        retry: client.getDefaultOptions().queries?.retry,
      })
      .catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await fetching).toEqual(apiError(status));
    return times;
  }

  it('does not retry a 404', async () => {
    expect(await attemptTimes(404)).toEqual([0]);
  });

  it('retries a 500 three times after 1, 2 and 4 seconds', async () => {
    expect(await attemptTimes(500)).toEqual([0, 1000, 3000, 7000]);
  });

  it('clears the whole cache on a 401, at most once per second', async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const clear = vi.spyOn(client, 'clear');
    const fail401 = (key: string) =>
      client.fetchQuery({ queryKey: [key], queryFn: () => Promise.reject(apiError(401)) }).catch(() => undefined);

    await fail401('a');
    await fail401('b');
    expect(clear).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1001);
    await fail401('c');
    expect(clear).toHaveBeenCalledTimes(2);
  });
});
