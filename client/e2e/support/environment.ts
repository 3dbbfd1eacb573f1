import type { Page } from 'playwright-core';
import { launchChromium, type Chromium } from './chromium';
import { COMPILED_API_BASE_URL } from './paths';
import { startService, type TestService } from './service';
import { serveClient, type ClientServer } from './staticServer';

export interface PageOptions {
  width?: number;
  height?: number;
  colorScheme?: 'light' | 'dark';
  /** Path to open, relative to the client. */
  path?: string;
}

export interface AppEnvironment {
  service: TestService;
  client: ClientServer;
  browser: Chromium;
  /** A new tab on the client, its calls to the service sent to the test service. */
  newPage(options?: PageOptions): Promise<Page>;
  close(): Promise<void>;
}

export interface EnvironmentOptions {
  /** Service settings as environment variables, e.g. { VELTRA_MAINTENANCE: 'true' }. */
  serviceSettings?: Record<string, string>;
}

/** The service with demo data, the built client and a browser, wired together. */
export async function startAppEnvironment(options: EnvironmentOptions = {}): Promise<AppEnvironment> {
  const client = await serveClient();
  let service: TestService | undefined;
  let browser: Chromium | undefined;
  try {
    service = await startService({ VELTRA_CORS_ORIGINS: client.origin, ...options.serviceSettings });
    browser = await launchChromium();
    const serviceUrl = service.url;
    // The client is built against the default service address; send those calls here instead.
    await browser.context.route(`${COMPILED_API_BASE_URL}/**`, (route) =>
      route.continue({ url: serviceUrl + route.request().url().slice(COMPILED_API_BASE_URL.length) }),
    );
  } catch (error) {
    await browser?.close();
    await service?.stop();
    await client.close();
    throw error;
  }
  const started = { service, browser };

  return {
    service: started.service,
    client,
    browser: started.browser,
    async newPage({ width = 1280, height = 800, colorScheme = 'light', path = '/' }: PageOptions = {}) {
      const page = await started.browser.context.newPage();
      await page.setViewportSize({ width, height });
      await page.emulateMedia({ colorScheme });
      await page.goto(client.url + path);
      return page;
    },
    async close() {
      await started.browser.close();
      await started.service.stop();
      await client.close();
    },
  };
}
