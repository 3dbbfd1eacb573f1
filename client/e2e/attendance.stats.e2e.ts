import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { launchChromium, type Chromium } from './support/chromium';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { COMPILED_API_BASE_URL, clientRoot, screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

interface ClassRecord {
  id: number;
  title: string;
  original_date?: string;
  actual_date?: string | null;
}

interface Statistics {
  classesAttended: number;
  totalHours: number;
}

/** A catalogue text as the page shows it: the browser runs in English. */
function catalogueText(namespace: string, path: string): string {
  const catalogue = JSON.parse(readFileSync(join(clientRoot, 'i18n', 'en', `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
  assert.equal(typeof text, 'string', `${namespace}:${path}`);
  return text as string;
}

const figure = (value: number) => (Number.isInteger(value) ? String(value) : value.toFixed(1));

/** From the schedule's week grid to the class page of one stored class. */
async function openClassPage(page: Page, classId: number): Promise<void> {
  const agenda = page.getByTestId('agenda');
  await agenda.waitFor();
  if ((await agenda.getAttribute('data-mode')) !== 'week') await page.getByTestId('agenda-mode-week').click();
  await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
  await page.getByTestId('week-grid').getByTestId(`agenda-box-c-${classId}`).click();
  await page.locator(`[data-testid="class-page"][data-class-id="${classId}"]`).waitFor();
}

describe('attendance statistics', () => {
  let env: AppEnvironment;
  let professorBrowser: Chromium | undefined;
  let academyId: number;
  let openMat: ClassRecord;
  let student1: ServiceSession;
  let student1Id: number;

  before(async () => {
    env = await startAppEnvironment();
    const owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);
    // The demo keeps one "Open mat" starting within the hour.
    const from = new Date(Date.now() - 60 * 60_000).toISOString();
    const to = new Date(Date.now() + 2 * 60 * 60_000).toISOString();
    const listed = await owner.call<ClassRecord[]>('GET', `/api/academies/${academyId}/classes?per_page=500&start_date=${from}&end_date=${to}`);
    assert.equal(listed.status, 200);
    const soon = listed.data.filter((entry) => entry.title === 'Open mat');
    assert.equal(soon.length, 1, JSON.stringify(listed.data.map((entry) => entry.title)));
    openMat = soon[0]!;
    student1 = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.student1);
    student1Id = (await student1.call<{ id: number }>('GET', '/api/users/me')).data.id;
  });
  after(async () => {
    await professorBrowser?.close();
    await env?.close();
  });

  it('a student opens "My statistics" from a class page and sees the month the service counts', async () => {
    const page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.student1);
    await openClassPage(page, openMat.id);

    await page.getByTestId('class-page-my-stats').click();
    await page.waitForURL((url) => url.pathname === `/attendance-stats/${student1Id}`);
    const screen = page.getByTestId('stats-screen');
    await screen.waitFor({ timeout: 15_000 });
    assert.equal((await screen.locator('h1').first().textContent())?.trim(), catalogueText('stats', 'attendance.myStats'));

    const month = await student1.call<Statistics>('GET', `/api/users/me/attendance?academy_id=${academyId}&period=month`);
    assert.equal(month.status, 200);
    assert.equal(await page.getByTestId('stats-period-month').getAttribute('aria-selected'), 'true');
    assert.equal((await page.getByTestId('stats-classes-attended').textContent())?.trim(), figure(month.data.classesAttended));
    assert.match((await page.getByTestId('stats-mat-time').textContent()) ?? '', new RegExp(`${figure(month.data.totalHours).replace('.', '\\.')}h on the mat • This month`));

    // The total tab shows the service's total.
    const total = await student1.call<Statistics>('GET', `/api/users/me/attendance?academy_id=${academyId}&period=total`);
    await page.getByTestId('stats-period-total').click();
    assert.equal((await page.getByTestId('stats-classes-attended').textContent())?.trim(), figure(total.data.classesAttended));

    const streaks = page.getByTestId('stats-streaks');
    await streaks.waitFor();
    assert.match((await page.getByTestId('stats-streak-current').textContent()) ?? '', /^Current streak\d+ weeks?$/);
    assert.match((await page.getByTestId('stats-streak-best').textContent()) ?? '', /^Best streak\d+ weeks?$/);
    // The charts are drawn, and the techniques the demo tagged are listed.
    await page.getByTestId('stats-weekly').locator('canvas').waitFor();
    await page.getByTestId('stats-monthly').locator('canvas').waitFor();
    await page.getByTestId('stats-technique-row').first().waitFor();
    await page.getByTestId('stats-technique').scrollIntoViewIfNeeded();
    await page.screenshot({ path: screenshotPath('attendance-stats-mine') });
    await page.close();
  });

  it('a professor opens a student’s statistics from the attendance sheet of the open mat', async () => {
    professorBrowser = await launchChromium();
    const serviceUrl = env.service.url;
    await professorBrowser.context.route(`${COMPILED_API_BASE_URL}/**`, (route) =>
      route.continue({ url: serviceUrl + route.request().url().slice(COMPILED_API_BASE_URL.length) }),
    );
    const page = await professorBrowser.context.newPage();
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(`${env.client.url}/login`);
    await signIn(page, DEMO_ACCOUNTS.professor);
    await openClassPage(page, openMat.id);

    await page.getByTestId('class-page-attendance').click();
    await page.waitForURL((url) => url.pathname === '/attendance-modal');
    const row = page.locator(`[data-testid="attendance-student"][data-student-id="${student1Id}"]`);
    await row.waitFor();
    const name = ((await row.getByTestId('attendance-student-stats').textContent()) ?? '').trim();
    await row.getByTestId('attendance-student-stats').click();
    await page.waitForURL((url) => url.pathname === `/attendance-stats/${student1Id}`);
    const screen = page.getByTestId('stats-screen');
    await screen.waitFor({ timeout: 15_000 });
    assert.equal((await screen.locator('h1').first().textContent())?.trim(), `${name}'s Statistics`);

    // The professor reads the same month as the student: the member's routes, not his own.
    const month = await student1.call<Statistics>('GET', `/api/users/me/attendance?academy_id=${academyId}&period=month`);
    assert.equal((await page.getByTestId('stats-classes-attended').textContent())?.trim(), figure(month.data.classesAttended));
    await page.getByTestId('stats-streaks').waitFor();
    await page.getByTestId('stats-weekly').locator('canvas').waitFor();
    await page.waitForTimeout(1000);
    await page.screenshot({ path: screenshotPath('attendance-stats-member') });
  });
});
