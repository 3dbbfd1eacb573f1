import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { Page, Request } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { savedAuthRecord } from './support/browserTokens';
import { startAppEnvironment, type AppEnvironment } from './support/environment';

/** Calls made with or about the session (public reference data and the configuration are left out). */
function recordSessionCalls(page: Page): string[] {
  const calls: string[] = [];
  page.on('request', (request: Request) => {
    const url = new URL(request.url());
    if (/^\/api\/(auth|users|academies)\b/.test(url.pathname) && request.method() !== 'OPTIONS') {
      calls.push(`${request.method()} ${url.pathname}`);
    }
  });
  return calls;
}

/**
 * Changes the saved state just before the next load's scripts run: a running
 * client would write its own state back over a change made under it.
 */
async function beforeNextStart(page: Page, change: () => void): Promise<void> {
  await page.addInitScript(`if (!sessionStorage.getItem('e2e-changed')) {
    sessionStorage.setItem('e2e-changed', '1');
    (${change.toString()})();
  }`);
}

describe('start-up of a signed-in client', () => {
  let env: AppEnvironment;

  before(async () => {
    env = await startAppEnvironment();
  });

  after(async () => {
    await env?.close();
  });

  beforeEach(async () => {
    // Pages share the browser's storage: every case starts signed out.
    const page = await env.newPage({ path: '/login' });
    await page.evaluate(() => window.localStorage.clear());
    await page.close();
  });

  it('a sign-out cut short is finished at the next start without asking the service', async () => {
    const page = await env.newPage({ path: '/login' });
    await signIn(page, DEMO_ACCOUNTS.professor);
    // As if the window had closed during sign-out: the saved record says so at the next start.
    await beforeNextStart(page, () => {
      const key = 'veltra-auth-storage';
      const record = JSON.parse(window.localStorage.getItem(key) ?? '{}') as { state: Record<string, unknown> };
      record.state.isLoggingOut = true;
      window.localStorage.setItem(key, JSON.stringify(record));
    });
    // Let the signed-in page finish its own calls before listening.
    await page.waitForLoadState('networkidle');
    const calls = recordSessionCalls(page);
    await page.reload();
    await page.waitForURL((url) => url.pathname === '/login');
    await page.locator('input[name="password"]').waitFor();
    assert.deepEqual(calls, []);
    assert.deepEqual(await savedAuthRecord(page), { isLoggingOut: false, hasCookieSession: false }, 'no token; the next start does not try the cookie either');
    const profile = await page.evaluate(() => window.localStorage.getItem('veltra-profile-storage'));
    assert.equal((JSON.parse(profile ?? '{}') as { state?: { user?: unknown } }).state?.user ?? null, null);
    await page.close();
  });

  it('a user request slower than 5 s leaves the sign-in screen, the session still renewable', async () => {
    const page = await env.newPage({ path: '/login' });
    await signIn(page, DEMO_ACCOUNTS.professor);
    // No saved user: start-up has to wait for the service, which now answers too late.
    await beforeNextStart(page, () => window.localStorage.removeItem('veltra-profile-storage'));
    await page.route('**/api/users/me*', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 6500));
      await route.continue().catch(() => undefined);
    });
    const started = Date.now();
    await page.reload();
    await page.waitForURL((url) => url.pathname === '/login', { timeout: 15_000 });
    await page.locator('input[name="password"]').waitFor();
    const waited = Date.now() - started;
    assert.ok(waited >= 4500, `left after ${waited} ms`);
    // The access token was restored through the cookie, in memory only; the next start tries the cookie again.
    assert.deepEqual(await savedAuthRecord(page), { isLoggingOut: false, hasCookieSession: true });
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await page.close();
  });
});
