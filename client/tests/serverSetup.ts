import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { changeCatalogueLanguage } from '@/core/i18n/i18n';
import type { LanguageCode } from '@/core/i18n/languages';
import { startTestServer, type TestServer } from '@/tests/testServer';

/**
 * One test server for the whole file, emptied before each test and reached
 * through the build setting, as a browser page reaches the service.
 * With `language`, the catalogue speaks it for the file and French afterwards.
 */
export function withTestServer(options: { language?: LanguageCode } = {}): TestServer {
  let live: TestServer | undefined;
  const current = (): TestServer => {
    if (!live) throw new Error('the test server is not running yet');
    return live;
  };

  beforeAll(async () => {
    live = await startTestServer();
    if (options.language) await changeCatalogueLanguage(options.language);
  });

  afterAll(async () => {
    await live?.close();
    live = undefined;
    if (options.language) await changeCatalogueLanguage('fr');
  });

  beforeEach(() => {
    current().reset();
    vi.stubEnv('VITE_API_BASE_URL', current().url);
  });

  afterEach(() => {
    vi.unstubAllEnvs();
    vi.restoreAllMocks();
  });

  return {
    get url() {
      return current().url;
    },
    get requests() {
      return current().requests;
    },
    route: (method, path, handler) => current().route(method, path, handler),
    reset: () => current().reset(),
    close: () => current().close(),
  };
}
