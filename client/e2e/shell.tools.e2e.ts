import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn, storedAuthRecord } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';

function storedCrashMessages(dataDir: string): string[] {
  const output = execFileSync('sqlite3', [join(dataDir, 'veltra.sqlite3'), 'SELECT level || \'|\' || message FROM crash_events ORDER BY id'], {
    encoding: 'utf8',
  });
  return output.split('\n').filter(Boolean);
}

describe('design tab tools and the environment screen', () => {
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment();
    page = await env.newPage({ width: 1300, path: '/login' });
    await signIn(page, DEMO_ACCOUNTS.professor);
  });

  after(async () => {
    await env?.close();
  });

  it('a render error shows the error screen, reaches the crash-report intake, and retry recovers', async () => {
    await page.goto(new URL('/design', page.url()).toString());
    await page.getByTestId('trigger-render-error').click();
    const errorScreen = page.locator('.error-screen');
    await errorScreen.waitFor();
    const mail = (await errorScreen.locator('a').getAttribute('href')) ?? '';
    assert.match(decodeURIComponent(mail), /Render error triggered from the design tab/);

    let stored: string[] = [];
    for (let attempt = 0; attempt < 20 && stored.length === 0; attempt += 1) {
      await page.waitForTimeout(100);
      stored = storedCrashMessages(env.service.dataDir);
    }
    assert.ok(stored.includes('error|Render error triggered from the design tab'), stored.join('; '));

    await errorScreen.locator('button').first().click();
    await page.locator('.design-screen').waitFor();
    assert.equal(await errorScreen.count(), 0);
  });

  it('switching the environment signs out and lands on the login screen', async () => {
    await page.goto(new URL('/environment-switcher', page.url()).toString());
    await page.getByTestId('env-prod').click();
    await page.locator('.env-warning').waitFor();
    await page.locator('.ui-screen button.ui-button').click();
    await page.waitForURL((url) => url.pathname === '/login', { timeout: 15_000 });
    await page.locator('input[name="email"]').waitFor();
    const record = await storedAuthRecord(page);
    assert.equal(record?.token ?? null, null);
    const environment = await page.evaluate(() => window.localStorage.getItem('veltra-environment-storage'));
    assert.match(environment ?? '', /"environment":"prod"/);
  });
});
