import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { clientRoot, screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

const ZONE = 'Europe/Paris';
const OPEN_TITLE = 'Enrol e2e open mat';
const FULL_TITLE = 'Enrol e2e full class';

/** Tomorrow's calendar day in Paris: "yyyy-MM-dd". */
function parisTomorrow(): string {
  const at = new Date(Date.now() + 86_400_000);
  return new Intl.DateTimeFormat('en-CA', { timeZone: ZONE, year: 'numeric', month: '2-digit', day: '2-digit' }).format(at);
}

/** A catalogue text as the page shows it: the browser runs in English (support/chromium.ts). */
function catalogueText(namespace: string, path: string): string {
  const catalogue = JSON.parse(readFileSync(join(clientRoot, 'i18n', 'en', `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
  assert.equal(typeof text, 'string', `${namespace}:${path}`);
  return text as string;
}

/** A rule of one class tomorrow in Paris, not stored as a class yet. */
async function oneClassRule(owner: ServiceSession, academyId: number, title: string, time: string, capacity: number | null): Promise<number> {
  const rule = await owner.call<{ id: number }>('POST', `/api/academies/${academyId}/recurrence-rules`, {
    title,
    description: '',
    frequency: 'weekly',
    interval: 1,
    start_date: `${parisTomorrow()}T${time}:00`,
    count: 1,
    duration_min: 60,
    max_capacity: capacity,
    professor_id: null,
    address_id: null,
    required_materials: [],
    difficulty: null,
    need_subscription: false,
    sport_id: null,
  });
  assert.equal(rule.status, 201, JSON.stringify(rule));
  return rule.data.id;
}

const row = (page: Page, title: string) => page.getByTestId('class-item').filter({ hasText: title });

describe('enrolling from the schedule', () => {
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment();
    const owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    const academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);

    await oneClassRule(owner, academyId, OPEN_TITLE, '10:00', null);
    // A class of two places that two other students fill.
    const fullRule = await oneClassRule(owner, academyId, FULL_TITLE, '12:00', 2);
    const stored = await owner.call<{ id: number }>('PUT', `/api/academies/${academyId}/recurrence-rules/${fullRule}/classes`, {
      class_date: `${parisTomorrow()}T12:00:00`,
    });
    assert.ok(stored.status === 200 || stored.status === 201, JSON.stringify(stored));
    for (const student of [DEMO_ACCOUNTS.student2, DEMO_ACCOUNTS.student3]) {
      const session = await serviceSignIn(env.service.url, student);
      const joined = await session.call('POST', `/api/classes/${stored.data.id}/join`);
      assert.ok(joined.status >= 200 && joined.status < 300, `${student} joins: ${joined.status}`);
    }

    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.student1);
  });
  after(async () => {
    await env?.close();
  });

  it('student1 joins an occurrence from the day list, sees Leave on its page, then finds it in Enrollments', async () => {
    // A student's agenda opens on today's day list; tomorrow is one step on.
    await page.getByTestId('schedule-day-list').waitFor();
    await page.getByTestId('agenda-next').click();
    await page.locator(`[data-testid="schedule-day-list"][data-date="${parisTomorrow()}"]`).waitFor();

    const open = row(page, OPEN_TITLE);
    await open.getByTestId('class-item-enroll').click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText(catalogueText('classes', 'classItem.alerts.join.message')).waitFor();
    await dialog.getByRole('button', { name: catalogueText('common', 'buttons.confirm') }).click();
    await open.locator('[data-testid="class-item-badge"][data-badge="enrolled"]').waitFor();
    await page.screenshot({ path: screenshotPath('schedule-enrol-day-list') });

    await open.locator('.class-item__open').click();
    await page.waitForURL((url) => url.pathname === '/course-modal');
    const main = page.getByTestId('class-page-main');
    await page.locator('[data-testid="class-page-main"][data-status="enrolled_as_student"]').waitFor();
    assert.equal((await main.textContent())?.trim(), catalogueText('classes', 'courseModal.actionButton.leave'));

    await page.getByTestId('class-page-back').click();
    await page.getByTestId('schedule-tabs-enrollments').click();
    await page.getByTestId('enrolled-list').getByTestId('class-item').filter({ hasText: OPEN_TITLE }).waitFor();
    assert.equal(await page.getByTestId('enrolled-list').getByText(FULL_TITLE).count(), 0);

    // The class student1 attended yesterday (demo data) is behind "Past classes".
    const list = page.getByTestId('enrolled-list');
    assert.equal(await list.locator('h3[data-past]').count(), 0);
    await list.getByTestId('enrolled-list-past').click();
    await list.locator('h3[data-past]').first().waitFor();
    await page.screenshot({ path: screenshotPath('schedule-enrol-enrollments') });
  });

  it('a full class shows Full on the list and "Class full" on its page', async () => {
    await page.getByTestId('schedule-tabs-agenda').click();
    await page.getByTestId('schedule-day-list').waitFor();
    if ((await page.locator(`[data-testid="schedule-day-list"][data-date="${parisTomorrow()}"]`).count()) === 0) {
      await page.getByTestId('agenda-next').click();
    }
    const full = row(page, FULL_TITLE);
    await full.getByTestId('class-item-full').waitFor();
    assert.equal(await full.getByTestId('class-item-enroll').count(), 0);
    assert.match((await full.textContent()) ?? '', /2\/2/);

    await full.locator('.class-item__open').click();
    const main = page.getByTestId('class-page-main');
    await main.waitFor();
    assert.equal(await main.isDisabled(), true);
    assert.equal((await main.textContent())?.trim(), catalogueText('classes', 'courseModal.actionButton.full'));
  });
});
