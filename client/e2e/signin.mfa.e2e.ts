import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, markDocument, signIn, submitLogin, waitForReloadedHome } from './support/accounts';
import { collectIssuedTokens, refreshCookie, savedAuthRecord, storageEntriesHolding } from './support/browserTokens';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { signOutThroughEnvironmentSwitch } from './support/session';
import { totpCode } from './support/totp';

async function typeCode(page: Page, code: string): Promise<void> {
  await page.getByTestId('code-input').fill(code);
}

/** A code of the same length that differs from `code` in every digit. */
function differentCode(code: string): string {
  return [...code].map((digit) => String((Number(digit) + 1) % 10)).join('');
}

async function reachSecondStep(page: Page): Promise<URL> {
  await submitLogin(page, DEMO_ACCOUNTS.owner, DEMO_PASSWORD);
  await page.waitForURL((url) => url.pathname === '/mfa-verify');
  await page.getByTestId('code-input').waitFor();
  await markDocument(page);
  return new URL(page.url());
}

describe('second factor: enrolment, sign-in with a code and with a backup code, disabling', () => {
  let env: AppEnvironment;
  let page: Page;
  let secret = '';
  let backupCodes: string[] = [];

  before(async () => {
    env = await startAppEnvironment();
    page = await env.newPage({ path: '/login' });
    await signIn(page, DEMO_ACCOUNTS.owner);
  });

  after(async () => {
    await env?.close();
  });

  it('enrols through /mfa-setup with a code computed from the shown secret', async () => {
    await page.goto(new URL('/mfa-setup', page.url()).toString());
    await page.locator('.mfa-screen[data-step="scan"]').waitFor();
    secret = ((await page.getByTestId('mfa-secret').textContent()) ?? '').trim();
    assert.match(secret, /^[A-Z2-7]{16,}$/);
    assert.match((await page.getByTestId('mfa-qr').getAttribute('src')) ?? '', /^data:image\/png;base64,/);
    await page.screenshot({ path: screenshotPath('signin-mfa-setup-scan') });

    await page.getByRole('button', { name: 'Continue' }).click();
    await page.locator('.mfa-screen[data-step="verify"]').waitFor();
    await typeCode(page, differentCode(totpCode(secret)));
    await page.getByTestId('mfa-error').waitFor();
    assert.equal(await page.getByTestId('code-input').inputValue(), '', 'a refused code empties the boxes');

    // Typing the sixth digit submits without pressing Verify.
    await typeCode(page, totpCode(secret));
    await page.locator('.mfa-screen[data-step="backup"]').waitFor();
    backupCodes = (await page.getByTestId('mfa-backup-codes').locator('button').allTextContents()).map((code) => code.trim());
    assert.ok(backupCodes.length >= 2 && backupCodes.every((code) => /^\d{8}$/.test(code)), backupCodes.join(','));

    const done = page.getByRole('button', { name: 'Done' });
    assert.equal(await done.isDisabled(), true);
    await page.getByLabel('I have saved my backup codes').check();
    await done.click();
    await page.getByText('MFA enabled').waitFor();
  });

  it('signs out to /login', async () => {
    await signOutThroughEnvironmentSwitch(page);
    assert.equal(await refreshCookie(env.browser.context), undefined, 'the service cleared its cookie');
    assert.deepEqual(await savedAuthRecord(page), { isLoggingOut: false, hasCookieSession: false });
  });

  it('signs in again with the authenticator code, submitted at the last digit', async () => {
    const issued = collectIssuedTokens(page);
    const url = await reachSecondStep(page);
    assert.ok(url.searchParams.get('challengeToken'));
    assert.equal(url.searchParams.get('email'), DEMO_ACCOUNTS.owner);
    await page.screenshot({ path: screenshotPath('signin-mfa-verify') });
    // The setup used the current step; the service accepts the next one and refuses replays.
    await typeCode(page, totpCode(secret, 1));
    await waitForReloadedHome(page);
    const cookie = await refreshCookie(env.browser.context);
    assert.ok(cookie, 'signed in through the cookie');
    await issued.settled();
    assert.deepEqual(await storageEntriesHolding(page, [...issued.values, cookie]), []);
  });

  it('signs in with a backup code, switching modes empties the boxes', async () => {
    await signOutThroughEnvironmentSwitch(page);
    await reachSecondStep(page);
    await typeCode(page, '12');
    await page.getByRole('button', { name: 'Use a backup code' }).click();
    assert.equal(await page.getByTestId('code-input').inputValue(), '');
    await page.getByText('Enter one of your 8-digit backup codes').waitFor();

    await typeCode(page, '00000000');
    await page.getByTestId('mfa-error').waitFor();
    await typeCode(page, backupCodes[0]!);
    await waitForReloadedHome(page);
  });

  it('a used backup code is refused the second time', async () => {
    await signOutThroughEnvironmentSwitch(page);
    await reachSecondStep(page);
    await page.getByRole('button', { name: 'Use a backup code' }).click();
    await typeCode(page, backupCodes[0]!);
    await page.getByTestId('mfa-error').waitFor();
    assert.equal(new URL(page.url()).pathname, '/mfa-verify');
    await typeCode(page, backupCodes[1]!);
    await waitForReloadedHome(page);
  });

  it('disables the second factor with a backup code; the next sign-in asks for none', async () => {
    await page.goto(new URL('/mfa-disable', page.url()).toString());
    await page.getByText('Warning').waitFor();
    await page.getByRole('button', { name: 'Use a backup code' }).click();
    await typeCode(page, backupCodes[2]!);
    await page.getByText('MFA disabled').waitFor();

    await signOutThroughEnvironmentSwitch(page);
    await signIn(page, DEMO_ACCOUNTS.owner);
  });
});
