import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import {
  DEMO_ACCOUNTS,
  DEMO_PASSWORD,
  markDocument,
  signIn,
  submitLogin,
  waitForReloadedHome,
} from './support/accounts';
import {
  collectIssuedTokens,
  loginFormWasShown,
  REFRESH_COOKIE,
  refreshCookie,
  savedAuthRecord,
  storageEntriesHolding,
  watchForLoginForm,
} from './support/browserTokens';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';

// The test browser's language is English, which the client follows by default.
const TEXTS = {
  wrongPassword: 'Incorrect email or password',
  invalidEmail: 'Invalid email',
  passwordRequired: 'Password is required',
};

describe('sign-in in the browser', () => {
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment({ serviceSettings: { VELTRA_LOGIN_MAX_ATTEMPTS: '3' } });
  });

  after(async () => {
    await env?.close();
  });

  it('a signed-out visit lands on the login screen in the split layout', async () => {
    page = await env.newPage({ path: '/login' });
    await page.locator('input[name="email"]').waitFor();
    assert.equal(await page.locator('.signin-split__panel').count(), 1);
    assert.match((await page.locator('.signin-split__name').textContent()) ?? '', /Veltra Academy/);
    await page.screenshot({ path: screenshotPath('signin-login-desktop') });
  });

  it('a narrow window shows the form alone, in dark mode too', async () => {
    const narrow = await env.newPage({ path: '/login', width: 767, height: 800, colorScheme: 'dark' });
    await narrow.locator('input[name="email"]').waitFor();
    assert.equal(await narrow.locator('.signin-split__panel').count(), 0);
    const colours = await narrow.evaluate(() => {
      const form = document.querySelector('.signin-split') as HTMLElement;
      const title = document.querySelector('.signin-form__title') as HTMLElement;
      return { background: getComputedStyle(form).backgroundColor, text: getComputedStyle(title).color };
    });
    assert.notEqual(colours.background, colours.text);
    assert.notEqual(colours.background, 'rgb(250, 250, 250)', 'the dark theme is applied');
    await narrow.screenshot({ path: screenshotPath('signin-login-mobile-dark') });
    await narrow.close();
  });

  it('checks the fields before sending anything', async () => {
    const calls: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/auth/login')) calls.push(request.url());
    });
    await submitLogin(page, 'not-an-address', '');
    await page.getByText(TEXTS.invalidEmail).waitFor();
    await page.getByText(TEXTS.passwordRequired).waitFor();
    assert.deepEqual(calls, []);
  });

  it('shows the wrong-password text, then the lock text after repeated failures', async () => {
    await submitLogin(page, DEMO_ACCOUNTS.student2, 'wrong-password');
    const error = page.getByTestId('login-error');
    await error.waitFor();
    assert.equal(await error.textContent(), TEXTS.wrongPassword);
    assert.equal(await page.locator('input[name="email"]').inputValue(), DEMO_ACCOUNTS.student2);

    await submitLogin(page, DEMO_ACCOUNTS.student2, 'wrong-password');
    await submitLogin(page, DEMO_ACCOUNTS.student2, 'wrong-password');
    await page.waitForFunction(() => /Account locked for \d+ minutes/.test(document.querySelector('[data-testid="login-error"]')?.textContent ?? ''));
    // Locked: even the right password is refused until the lock ends.
    await submitLogin(page, DEMO_ACCOUNTS.student2, DEMO_PASSWORD);
    await page.waitForFunction(() => /Account locked for/.test(document.querySelector('[data-testid="login-error"]')?.textContent ?? ''));
    assert.equal(new URL(page.url()).pathname, '/login');
  });

  it('signs the demo owner in, reloads home and keeps no token in the page\'s storage', async () => {
    const issued = collectIssuedTokens(page);
    await signIn(page, DEMO_ACCOUNTS.owner);
    await page.waitForFunction(() => !document.querySelector('input[name="password"]'));
    const cookie = await refreshCookie(env.browser.context);
    assert.ok(cookie, 'the service keeps the refresh token as its cookie');
    await issued.settled();
    assert.ok(issued.values.length > 0, 'the access tokens handed over were seen');
    assert.deepEqual(await storageEntriesHolding(page, [...issued.values, cookie]), []);
    assert.deepEqual(await savedAuthRecord(page), { isLoggingOut: false, hasCookieSession: true });
    await page.screenshot({ path: screenshotPath('signin-home-after-login') });
  });

  it('a signed-in user opening /login is sent to the signed-in area', async () => {
    await page.goto(new URL('/login', page.url()).toString());
    await page.waitForURL((url) => url.pathname === '/');
  });

  it('keeps the session across a reload through the refresh cookie, never showing the login screen', async () => {
    await watchForLoginForm(page);
    const issued = collectIssuedTokens(page);
    const refreshes: number[] = [];
    page.on('response', (response) => {
      if (new URL(response.url()).pathname === '/api/auth/refresh') refreshes.push(response.status());
    });
    await markDocument(page);
    await page.reload();
    await waitForReloadedHome(page);
    await page.getByTestId('sidebar').waitFor();

    assert.deepEqual(refreshes, [200]);
    assert.equal(await loginFormWasShown(page), false);
    await issued.settled();
    assert.ok(issued.values.length > 0, 'the restored access token was seen');
    const cookie = await refreshCookie(env.browser.context);
    assert.deepEqual(await storageEntriesHolding(page, [...issued.values, cookie ?? '']), []);
  });

  it('a refresh cookie the service refuses leads to the login screen at the next start', async () => {
    const cookie = (await env.browser.context.cookies()).find((candidate) => candidate.name === REFRESH_COOKIE);
    assert.ok(cookie);
    await env.browser.context.addCookies([{ ...cookie, value: 'revoked-refresh-token' }]);
    await page.reload();
    await page.waitForURL((url) => url.pathname === '/login');
    await page.locator('input[name="password"]').waitFor();
    assert.equal(await page.getByText('Session Expired').count(), 0);
  });
});
