import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, markDocument, signIn, waitForReloadedHome } from './support/accounts';
import { savedAuthRecord } from './support/browserTokens';
import { startAppEnvironment, type AppEnvironment } from './support/environment';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe('two tabs of one browser', () => {
  let env: AppEnvironment;

  before(async () => {
    env = await startAppEnvironment();
  });

  after(async () => {
    await env?.close();
  });

  it('start at the same time, each restoring its session through the shared cookie, and both stay signed in', async () => {
    const first = await env.newPage({ path: '/login' });
    await signIn(first, DEMO_ACCOUNTS.owner);
    // No token is saved: every new tab asks the service for one with the refresh cookie as it starts.
    await first.close();

    // Refreshes meet here and leave together (one alone leaves after a while), so two
    // tabs refreshing at once reach the service with the same cookie.
    const statuses: number[] = [];
    let waiting: Array<() => void> = [];
    await env.browser.context.route('**/api/auth/refresh', async (route) => {
      await new Promise<void>((resolve) => {
        waiting.push(resolve);
        if (waiting.length >= 2) {
          for (const release of waiting) release();
          waiting = [];
          return;
        }
        setTimeout(() => {
          waiting = waiting.filter((release) => release !== resolve);
          resolve();
        }, 1500);
      });
      await route.fallback();
    });
    const watch = (page: Page) =>
      page.on('response', (response) => {
        if (response.url().includes('/api/auth/refresh')) statuses.push(response.status());
      });
    const tabs = await Promise.all([env.browser.context.newPage(), env.browser.context.newPage()]);
    tabs.forEach(watch);
    await Promise.all(tabs.map((page) => page.goto(env.client.url + '/')));
    await Promise.all(tabs.map((page) => page.getByTestId('sidebar').waitFor()));
    // Long enough for both refreshes, one after the other.
    const deadline = Date.now() + 10_000;
    while (statuses.length < 2 && Date.now() < deadline) await sleep(100);
    await env.browser.context.unroute('**/api/auth/refresh');

    // Each reload renews with the cookie the other tab's refresh left behind.
    for (const page of tabs) {
      await markDocument(page);
      await page.reload();
      await waitForReloadedHome(page);
      await page.getByTestId('sidebar').waitFor();
    }

    assert.equal(statuses.length, 4, `every start refreshed (${statuses.join(', ')})`);
    assert.deepEqual(
      statuses.filter((status) => status !== 200),
      [],
      'no refresh was refused',
    );
    for (const page of tabs) {
      assert.equal(new URL(page.url()).pathname, '/');
      assert.equal(await page.getByText('Session Expired').count(), 0);
      assert.deepEqual(await savedAuthRecord(page), { isLoggingOut: false, hasCookieSession: true }, 'no token saved');
    }
    await Promise.all(tabs.map((page) => page.close()));
  });
});
