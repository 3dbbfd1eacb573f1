import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

interface Grade {
  id: number;
  code: string;
  name: string;
}
interface PathRecord {
  id: number;
  name: string;
}
interface Stats {
  qualifiedStudents: number;
  totalStudents: number;
  percentage: number;
}
interface StudentRow {
  userId: number;
  firstName: string;
  lastName: string;
  completed: boolean;
}

const NEW_PATH = 'Brown belt promotion';

/** Management, then its Graduation Paths row, as a user reaches the paths. */
async function openGraduationPaths(page: Page): Promise<void> {
  await page.getByTestId('sidebar-management').click();
  await page.getByTestId('owner-menu-graduation-paths').click();
  await page.waitForURL((url) => url.pathname === '/owner/graduation-paths');
}

describe('graduations and graduation paths of the demo owner', () => {
  let env: AppEnvironment;
  let page: Page;
  let owner: ServiceSession;
  let ownerId: number;
  let demoAcademyId: number;

  before(async () => {
    env = await startAppEnvironment();
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    ownerId = (await owner.call<{ id: number; academy_id: number }>('GET', '/api/users/me')).data.id;
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    demoAcademyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    page = await env.newPage({ path: '/login', width: 1300 });
    await signIn(page, DEMO_ACCOUNTS.owner);
  });

  after(async () => {
    await env?.close();
  });

  it('records a graduation and sees it at the top of the history', async () => {
    await page.goto(new URL(`/graduation-history/${ownerId}`, page.url()).toString());
    const history = page.getByTestId('graduation-history');
    await history.getByTestId('graduation-section-jjb').waitFor();
    const before = await history.getByTestId('graduation-item').count();
    assert.ok(before > 0, 'the demo owner has a seeded history');

    await history.getByTestId('graduation-add').click();
    const form = page.getByTestId('graduation-form');
    await form.waitFor();
    assert.equal(await form.getByTestId('graduation-submit').isDisabled(), true, 'nothing chosen yet');
    await form.locator('select[name="sportId"]').selectOption({ label: 'Brazilian jiu-jitsu' });
    await form.locator('select[name="beltColor"] option[value="Black2"]').waitFor({ state: 'attached' });
    await form.locator('select[name="beltColor"]').selectOption('Black2');
    const beltLabel = (await form.locator('select[name="beltColor"] option:checked').textContent()) ?? '';
    await form.locator('input[name="dateAwarded"]').fill('2026-06-01');
    await form.locator('input[name="awardedBy"]').fill('Master Helio');
    await form.locator('textarea[name="notes"]').fill('Second degree');
    await form.getByTestId('graduation-submit').click();
    await page.getByText('Graduation added').waitFor();

    await history.getByTestId('graduation-item').nth(before).waitFor();
    const first = history.getByTestId('graduation-item').first();
    const text = (await first.textContent()) ?? '';
    assert.match(text, new RegExp(beltLabel));
    assert.match(text, /Awarded by Master Helio/);
    assert.match(text, /Second degree/);
    assert.equal(await first.getByTestId('user-avatar').getAttribute('data-belt'), 'Black2');
    await page.screenshot({ path: screenshotPath('academy-graduation-history') });

    // The newest graduation is the member's belt.
    const me = await owner.call<{ beltColor: string }>('GET', '/api/users/me');
    assert.equal(me.data.beltColor, 'Black2');
  });

  it('lists the academy paths in grade order', async () => {
    await page.keyboard.press('Escape');
    await openGraduationPaths(page);
    const table = page.getByTestId('paths-table');
    await table.waitFor();
    const names = await table.locator('tbody tr td:nth-child(2)').allTextContents();
    assert.deepEqual(names, ['Blue belt promotion', 'Purple belt promotion']);
  });

  it('creates a path and sees who qualifies', async () => {
    const grades = await owner.call<Grade[]>('GET', '/api/sports/jjb/grades');
    const brown = grades.data.find((grade) => grade.code === 'Brown');
    const blue = grades.data.find((grade) => grade.code === 'Blue');
    assert.ok(brown && blue);

    await page.getByTestId('path-new').click();
    const form = page.getByTestId('path-form');
    await form.waitFor();
    await form.locator('select[name="sportId"]').selectOption({ label: 'Brazilian jiu-jitsu' });
    // The grade of an existing path cannot be chosen twice.
    await form.locator(`select[name="gradeId"] option[value="${brown.id}"]`).waitFor({ state: 'attached' });
    assert.equal(await form.locator(`select[name="gradeId"] option[value="${blue.id}"]`).isDisabled(), true);
    await form.locator('select[name="gradeId"]').selectOption(String(brown.id));
    assert.equal(await form.getByTestId('path-submit').isDisabled(), true, 'a name is required');
    await form.locator('input[name="name"]').fill(NEW_PATH);
    await form.locator('input[name="criteria.0.threshold"]').fill('1x0');
    assert.equal(await form.locator('input[name="criteria.0.threshold"]').inputValue(), '10');
    await form.getByText('Add a criterion').click();
    await form.locator('select[name="criteria.1.type"]').selectOption('time_since_last_belt');
    await form.locator('input[name="criteria.1.minMonths"]').fill('3');
    await form.getByTestId('path-submit').click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('Path created successfully').waitFor();
    await dialog.getByRole('button', { name: 'OK' }).click();

    const row = page.getByTestId('paths-table').locator('tr', { hasText: NEW_PATH });
    await row.waitFor();
    const paths = await owner.call<PathRecord[]>('GET', `/api/academies/${demoAcademyId}/graduation-paths`);
    const created = paths.data.find((path) => path.name === NEW_PATH);
    assert.ok(created);
    const stored = await owner.call<{ criteria: { type: string; threshold: number; minMonths: number | null }[] }>(
      'GET',
      `/api/academies/${demoAcademyId}/graduation-paths/${created.id}`,
    );
    assert.deepEqual(
      stored.data.criteria.map((criterion) => [criterion.type, criterion.threshold, criterion.minMonths]),
      [
        ['classes_attended', 10, null],
        ['time_since_last_belt', 1, 3],
      ],
    );

    await row.locator('td:nth-child(2) button').click();
    const detail = page.getByTestId('path-detail');
    await detail.getByTestId('path-stats').waitFor();
    const stats = await owner.call<Stats>('GET', `/api/academies/${demoAcademyId}/graduation-paths/${created.id}/stats`);
    assert.match(
      (await detail.getByTestId('path-stats').textContent()) ?? '',
      new RegExp(`${stats.data.qualifiedStudents}/${stats.data.totalStudents} qualified students \\(${stats.data.percentage.toFixed(1)}%\\)`),
    );

    const qualified = await owner.call<StudentRow[]>(
      'GET',
      `/api/academies/${demoAcademyId}/graduation-paths/${created.id}/students?completed=true`,
    );
    await detail.getByTestId('students-tab-qualified').click();
    await detail.getByTestId('students-tab-qualified').filter({ hasText: String(qualified.data.length) }).waitFor();
    if (qualified.data.length === 0) {
      await detail.getByText('No enrolled students').waitFor();
    } else {
      await detail.getByTestId(`path-student-${qualified.data[0]?.userId}`).waitFor();
      const shown = await detail.locator('[data-testid^="path-student-"]').count();
      assert.equal(shown, qualified.data.length);
    }
    await page.screenshot({ path: screenshotPath('academy-path-detail') });
    assert.ok(stats.data.totalStudents > 0, 'the demo students are on the way to brown');
  });

  it('shows a student progress against each criterion', async () => {
    const detail = page.getByTestId('path-detail');
    await detail.getByTestId('students-tab-all').click();
    const firstRow = detail.locator('[data-testid^="path-student-"]').first();
    await firstRow.waitFor();
    await firstRow.click();
    const progress = page.getByTestId('student-progress');
    await progress.waitFor();
    await progress.getByTestId('progress-classes_attended').waitFor();
    assert.match((await progress.getByTestId('progress-classes_attended').textContent()) ?? '', /\d+ \/ 10/);
    assert.match((await progress.getByTestId('progress-time_since_last_belt').textContent()) ?? '', /\d+ \/ 3 months/);
  });

  it('shows the average time per belt of the academy', async () => {
    const sports = await owner.call<{ id: number; slug: string }[]>('GET', '/api/sports');
    const jjb = sports.data.find((sport) => sport.slug === 'jjb');
    const analytics = await owner.call<{ belts: { studentCount: number }[] }>(
      'GET',
      `/api/academies/${demoAcademyId}/graduation-paths/analytics?sportId=${jjb?.id}`,
    );
    assert.ok(analytics.data.belts.length > 0);
    await page.keyboard.press('Escape');
    await openGraduationPaths(page);
    await page.getByRole('button', { name: 'Average time per belt' }).click();
    await page.getByTestId('analytics-belt').first().waitFor();
    assert.equal(await page.getByTestId('analytics-belt').count(), analytics.data.belts.length);
    assert.match((await page.getByTestId('analytics-belt').first().textContent()) ?? '', /Average time.*Median.*Min.*Max/);
  });

  it('deletes a path after asking, and a graduation from the history', async () => {
    const paths = await owner.call<PathRecord[]>('GET', `/api/academies/${demoAcademyId}/graduation-paths`);
    const created = paths.data.find((path) => path.name === NEW_PATH);
    assert.ok(created);
    await openGraduationPaths(page);
    await page.getByTestId('paths-table').locator('tr', { hasText: NEW_PATH }).locator('td:nth-child(2) button').click();
    await page.getByTestId('path-detail').getByRole('button', { name: 'Delete' }).click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('Are you sure you want to delete this path?').waitFor();
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await page.waitForURL((url) => !url.pathname.endsWith(`/graduation-paths/${created.id}`));
    const after = await owner.call<PathRecord[]>('GET', `/api/academies/${demoAcademyId}/graduation-paths`);
    assert.deepEqual(
      after.data.map((path) => path.name),
      ['Blue belt promotion', 'Purple belt promotion'],
    );

    await page.goto(new URL(`/graduation-history/${ownerId}`, page.url()).toString());
    const items = page.getByTestId('graduation-item');
    await items.first().waitFor();
    const count = await items.count();
    await items.first().getByRole('button', { name: 'Edit' }).click();
    await items.first().getByRole('menuitem', { name: 'Delete' }).click();
    await dialog.getByText('Delete this graduation?').waitFor();
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Graduation deleted').waitFor();
    await page.waitForFunction((expected) => document.querySelectorAll('[data-testid="graduation-item"]').length === expected, count - 1);
    const me = await owner.call<{ beltColor: string }>('GET', '/api/users/me');
    assert.equal(me.data.beltColor, 'Black1');
  });

  it('switching academy changes what the owner may manage', async () => {
    const history = page.getByTestId('graduation-history');
    await history.getByRole('button', { name: 'Close', exact: true }).click();
    await history.waitFor({ state: 'detached' });
    await openGraduationPaths(page);
    await page.getByTestId('paths-table').waitFor();
    // In North the demo owner is a student: no management, so no paths to reach.
    await page.getByTestId('academy-switcher').click();
    await page.getByTestId('academy-switcher-sheet').getByText('Veltra North Academy').click();
    await page.getByTestId('sidebar-management').waitFor({ state: 'detached' });
    await page.getByTestId('academy-switcher').click();
    await page.getByTestId('academy-switcher-sheet').getByText('Veltra Demo Academy').click();
    await openGraduationPaths(page);
    await page.getByTestId('paths-table').locator('tbody tr').first().waitFor();
    const names = await page.getByTestId('paths-table').locator('tbody tr td:nth-child(2)').allTextContents();
    assert.deepEqual(names, ['Blue belt promotion', 'Purple belt promotion']);
  });
});
