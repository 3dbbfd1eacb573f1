import { describe, expect, it } from 'vitest';
import type { PlatformStorage } from '@/core/stores/platformStorage';
import { isInAppPath, savePendingDeepLink, takePendingDeepLink } from './pendingDeepLink';

function memoryStorage(): PlatformStorage & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: async (key) => data.get(key) ?? null,
    setItem: async (key, value) => void data.set(key, value),
    removeItem: async (key) => void data.delete(key),
  };
}

describe('pending deep link', () => {
  it.each([
    ['/join-academy?code=AB12CD34', true],
    ['/validate-attendance?token=x', true],
    ['//evil.example/join', false],
    ['/\\evil.example', false],
    ['https://evil.example/', false],
    ['javascript:alert(1)', false],
    ['join-academy', false],
    ['/join\nacademy', false],
  ])('%s is an in-app path: %s', (link, expected) => {
    expect(isInAppPath(link)).toBe(expected);
  });

  it('is handed out once and then forgotten', async () => {
    const storage = memoryStorage();
    await savePendingDeepLink('/join-academy?code=AB12CD34', storage);
    expect(await takePendingDeepLink(storage)).toBe('/join-academy?code=AB12CD34');
    expect(await takePendingDeepLink(storage)).toBeNull();
  });

  it('drops a stored link that leaves the app', async () => {
    const storage = memoryStorage();
    await savePendingDeepLink('https://evil.example/', storage);
    expect(await takePendingDeepLink(storage)).toBeNull();
    expect(storage.data.size).toBe(0);
  });
});
