import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, signIn, submitLogin } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn } from './support/serviceApi';

const DEMO_ACADEMY = 'Veltra Demo Academy';
const NORTH_ACADEMY = 'Veltra North Academy';
// The owner of the second academy is not yet a member of the demo academy.
const JOINER = 'owner2@demo.veltra.test';

interface AcademyRecord {
  id: number;
  name: string;
}

describe('joining an academy by code and being admitted', () => {
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment();
  });

  after(async () => {
    await env?.close();
  });

  it('refuses a short code locally and an unknown code under the field', async () => {
    page = await env.newPage({ path: '/login' });
    await signIn(page, JOINER);
    let joinCalls = 0;
    page.on('request', (request) => {
      if (request.url().includes('/api/academies/join')) joinCalls += 1;
    });
    await page.goto(new URL('/join-academy', page.url()).toString());
    const field = page.locator('input[name="code"]');
    await field.fill(' abc ');
    await page.getByTestId('join-submit').click();
    await page.getByText('Code must be at least 4 characters').waitFor();
    assert.equal(joinCalls, 0);
    await field.fill('ZZZZ99');
    await page.getByTestId('join-submit').click();
    await page.getByText('Invalid code. Check the code with your professor.').waitFor();
    assert.equal(joinCalls, 1);
  });

  it('joins the demo academy from the invitation link and waits for the owner', async () => {
    await page.goto(new URL('/join-academy?code=demo2026', page.url()).toString());
    assert.equal(await page.locator('input[name="code"]').inputValue(), 'DEMO2026');
    await page.getByTestId('join-submit').click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('Request sent!').waitFor();
    assert.match((await dialog.textContent()) ?? '', new RegExp(DEMO_ACADEMY));
    await dialog.getByRole('button', { name: 'OK' }).click();
    await page.waitForURL((url) => url.pathname === '/');
    await page.getByTestId('pending-view').waitFor();
    assert.match((await page.getByTestId('pending-view').textContent()) ?? '', /Pending validation/);
    assert.match((await page.getByTestId('pending-view').textContent()) ?? '', new RegExp(DEMO_ACADEMY));
    await page.screenshot({ path: screenshotPath('academy-pending') });
  });

  it('is admitted by the owner and then sees the academy', async () => {
    const owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const joiner = await serviceSignIn(env.service.url, JOINER);
    const academies = await owner.call<AcademyRecord[]>('GET', '/api/academies');
    const demo = academies.data.find((academy) => academy.name === DEMO_ACADEMY);
    assert.ok(demo, 'the owner lists the demo academy');
    const me = await joiner.call<{ id: number }>('GET', '/api/users/me');
    const admitted = await owner.call<{ status: string }>('PUT', `/api/academies/${demo.id}/users/${me.data.id}/validate`);
    assert.equal(admitted.status, 200);
    assert.equal(admitted.data.status, 'validated');

    // The user record is read again at start-up.
    await page.reload();
    await page.getByTestId('academy-home').waitFor();
    assert.equal(await page.getByTestId('academy-home-name').textContent(), DEMO_ACADEMY);
  });

  it('lists both academies with the roles when they differ, and switches', async () => {
    await page.getByTestId('academy-switcher').click();
    const sheet = page.getByTestId('academy-switcher-sheet');
    await sheet.waitFor();
    const text = (await sheet.textContent()) ?? '';
    assert.match(text, new RegExp(DEMO_ACADEMY));
    assert.match(text, new RegExp(`${NORTH_ACADEMY} • Owner`));
    await page.screenshot({ path: screenshotPath('academy-switcher') });
    await sheet.getByText(NORTH_ACADEMY).click();
    await page.getByTestId('academy-home-name').filter({ hasText: NORTH_ACADEMY }).waitFor();
    assert.equal(await page.getByTestId('academy-switcher-sheet').count(), 0);
    // Owner of the active academy: the management entry appears.
    await page.getByTestId('sidebar-management').waitFor();
    await page.getByTestId('copy-invite-link').click();
    await page.getByText('Invitation link copied').waitFor();
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /\/join-academy\?code=NORTH2026$/);
  });

  it('opens the switcher with a double tap on the schedule tab', async () => {
    await page.setViewportSize({ width: 420, height: 800 });
    await page.getByTestId('tab-index').dblclick();
    await page.getByTestId('academy-switcher-sheet').waitFor();
    await page.getByTestId('academy-switcher-sheet').getByText(DEMO_ACADEMY).click();
    await page.getByTestId('academy-home-name').filter({ hasText: DEMO_ACADEMY }).waitFor();
  });

  it('sends a signed-out visitor of the invitation link to sign in and keeps the link', async () => {
    // Signed out: no session record and no refresh cookie.
    await page.evaluate(() => window.localStorage.clear());
    await env.browser.context.clearCookies();
    await page.goto(`${env.client.url}/join-academy?code=DEMO2026`);
    await page.waitForURL((url) => url.pathname === '/login' || url.pathname === '/signup');
    const stored = await page.evaluate(() => window.localStorage.getItem('@veltra_academy:pending_deeplink'));
    assert.equal(stored, '/join-academy?code=DEMO2026');
  });

  it('reopens the invitation link once the visitor has signed in', async () => {
    if (new URL(page.url()).pathname !== '/login') await page.goto(`${env.client.url}/login`);
    await page.locator('input[name="email"]').waitFor();
    await submitLogin(page, 'newcomer@demo.veltra.test', DEMO_PASSWORD);
    await page.waitForURL((url) => url.pathname === '/join-academy' && url.searchParams.get('code') === 'DEMO2026');
    await page.locator('input[name="code"]').waitFor();
    assert.equal(await page.locator('input[name="code"]').inputValue(), 'DEMO2026');
    const stored = await page.evaluate(() => window.localStorage.getItem('@veltra_academy:pending_deeplink'));
    assert.equal(stored, null, 'the link is reopened only once');
  });
});
