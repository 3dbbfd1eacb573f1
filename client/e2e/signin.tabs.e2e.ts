import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn, storedAuthRecord } from './support/accounts';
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

  it('refresh an expiring session at the same time and both stay signed in', async () => {
    const first = await env.newPage({ path: '/login' });
    await signIn(first, DEMO_ACCOUNTS.owner);

    // Each tab starts with a saved access token about to expire, so each refreshes it as it starts.
    // (Rewritten as the document starts: a running page writes its own record back on every change.)
    await first.close();
    await env.browser.context.addInitScript(() => {
      const raw = window.localStorage.getItem('veltra-auth-storage');
      if (!raw) return;
      const record = JSON.parse(raw) as { state: { expiresAt: string | null } };
      record.state.expiresAt = new Date(Date.now() + 60_000).toISOString();
      window.localStorage.setItem('veltra-auth-storage', JSON.stringify(record));
    });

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
    const [one, second] = await Promise.all([env.browser.context.newPage(), env.browser.context.newPage()]);
    watch(one);
    watch(second);
    await Promise.all([one, second].map((page) => page.goto(env.client.url + '/')));
    await Promise.all(
      [one, second].map((page) => page.waitForFunction(() => document.readyState === 'complete' && location.pathname === '/')),
    );
    // Long enough for both refreshes, one after the other.
    const deadline = Date.now() + 10_000;
    while (statuses.length < 2 && Date.now() < deadline) await sleep(100);
    await sleep(500);

    assert.ok(statuses.length >= 2, `both tabs refreshed (${statuses.join(', ')})`);
    assert.deepEqual(
      statuses.filter((status) => status !== 200),
      [],
      'no refresh was refused',
    );
    for (const page of [one, second]) {
      assert.equal(new URL(page.url()).pathname, '/');
      assert.equal(await page.getByText('Session Expired').count(), 0);
    }
    assert.ok((await storedAuthRecord(one))?.token, 'the session is still saved');
    await env.browser.context.unroute('**/api/auth/refresh');
    await Promise.all([one.close(), second.close()]);
  });
});
