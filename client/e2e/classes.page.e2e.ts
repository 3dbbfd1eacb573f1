import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

interface ClassRecord {
  id: number;
  status: string;
}

const ZONE = 'Europe/Paris';

/** The calendar day in Paris, `days` from now: "yyyy-MM-dd". */
function parisDay(days: number): string {
  const at = new Date(Date.now() + days * 86_400_000);
  return new Intl.DateTimeFormat('en-CA', { timeZone: ZONE, year: 'numeric', month: '2-digit', day: '2-digit' }).format(at);
}

/** A day of next week (Monday to Sunday in Paris): 0 is its Monday. */
function nextWeekDay(weekday: number): string {
  for (let days = 1; days <= 7; days += 1) {
    const day = parisDay(days);
    if (new Date(`${day}T12:00:00Z`).getUTCDay() === 1) {
      return new Date(Date.parse(`${day}T12:00:00Z`) + weekday * 86_400_000).toISOString().slice(0, 10);
    }
  }
  throw new Error('no Monday in a week');
}

async function academyOf(session: ServiceSession): Promise<number> {
  const academies = await session.call<{ id: number; name: string }[]>('GET', '/api/academies');
  const id = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
  assert.ok(id > 0);
  return id;
}

/** A rule of one class, next week at 19:00 Paris time; not stored as a class yet. */
async function oneClassRule(owner: ServiceSession, academyId: number, title: string, day: string): Promise<number> {
  const rule = await owner.call<{ id: number }>('POST', `/api/academies/${academyId}/recurrence-rules`, {
    title,
    description: 'Open mat for the class page',
    frequency: 'weekly',
    interval: 1,
    start_date: `${day}T19:00:00`,
    count: 1,
    duration_min: 60,
    max_capacity: null,
    professor_id: null,
    address_id: null,
    required_materials: [],
    difficulty: 'beginner',
    need_subscription: false,
    sport_id: null,
  });
  assert.equal(rule.status, 201, JSON.stringify(rule));
  return rule.data.id;
}

/** From the schedule home, the week grid of next week, then the class's box. */
async function openFromNextWeek(page: Page, title: string): Promise<void> {
  const agenda = page.getByTestId('agenda');
  await agenda.waitFor();
  if ((await agenda.getAttribute('data-mode')) !== 'week') await page.getByTestId('agenda-mode-week').click();
  await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
  // The agenda keeps the week it last showed: start from this one.
  const thisWeek = page.getByTestId('agenda-today');
  if (await thisWeek.isVisible()) {
    await thisWeek.click();
    await thisWeek.waitFor({ state: 'detached' });
  }
  await page.getByTestId('agenda-next').click();
  await page.getByTestId('week-grid').getByRole('button', { name: new RegExp(title) }).click();
}

/** Answers the front dialog with the named button. */
async function answer(page: Page, text: string, button: string): Promise<void> {
  const dialog = page.getByRole('alertdialog');
  await dialog.getByText(text).waitFor();
  await dialog.getByRole('button', { name: button, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('the class page, as the owner', () => {
  const TITLE = 'Class page e2e cancel';
  let env: AppEnvironment;
  let page: Page;
  let owner: ServiceSession;
  let academyId: number;
  let ruleId: number;

  before(async () => {
    env = await startAppEnvironment();
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    academyId = await academyOf(owner);
    ruleId = await oneClassRule(owner, academyId, TITLE, nextWeekDay(2));
    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.owner);
  });
  after(async () => {
    await env?.close();
  });

  it('stores the occurrence once, swaps to its id, and cancels it from the action sheet', async () => {
    await openFromNextWeek(page, TITLE);
    await page.getByTestId('class-page').waitFor();
    const url = new URL(page.url());
    assert.equal(url.pathname, '/course-modal');
    const classId = Number(url.searchParams.get('id'));
    assert.ok(classId > 0, page.url());
    const stored = await owner.call<ClassRecord[]>('GET', `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`);
    assert.deepEqual(
      stored.data.map((record) => record.id),
      [classId],
    );
    assert.match((await page.getByTestId('class-page-time').textContent()) ?? '', /^(19:00|07:00 PM) – (20:00|08:00 PM)$/);
    assert.equal(await page.getByTestId('class-page-main').getAttribute('data-status'), 'can_enroll');

    // The sheet opens from "…", Escape closes it and gives the focus back to "…".
    const more = page.getByTestId('class-page-more');
    await more.click();
    const sheet = page.getByTestId('class-page-actions');
    await sheet.waitFor();
    assert.deepEqual(await sheet.locator('[data-testid^="class-action-"]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-testid'))), [
      'class-action-editClass',
      'class-action-manageAssistants',
      'class-action-cancelClass',
    ]);
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    assert.equal(await more.evaluate((button) => button === document.activeElement), true);
    assert.equal(new URL(page.url()).pathname, '/course-modal');

    await more.click();
    await page.getByTestId('class-action-cancelClass').click();
    await answer(page, 'All enrolled students will be notified.', 'Cancel class');
    await page.getByTestId('class-page-canceled').waitFor();
    await page.locator('[data-testid="class-page-main"][data-status="canceled"]').waitFor();
    assert.equal(await page.getByTestId('class-page-main').textContent(), 'Class canceled');
    assert.equal((await owner.call<ClassRecord>('GET', `/api/classes/${classId}`)).data.status, 'canceled');
    await page.screenshot({ path: screenshotPath('classes-page-canceled') });

    // The sheet now offers to reactivate; Escape closes the page and lands back on the schedule.
    await more.click();
    await page.getByTestId('class-action-reactivateClass').waitFor();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.getByTestId('agenda').waitFor();
    assert.equal(new URL(page.url()).pathname, '/');
    const again = await owner.call<ClassRecord[]>('GET', `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`);
    assert.equal(again.data.length, 1);
  });

  it('reactivates the class, then changes its professor and assistants through the pickers', async () => {
    const idOf = async (email: string) => (await (await serviceSignIn(env.service.url, email)).call<{ id: number }>('GET', '/api/users/me')).data.id;
    const professorId = await idOf(DEMO_ACCOUNTS.professor);
    const assistantId = await idOf(DEMO_ACCOUNTS.student3);
    await openFromNextWeek(page, TITLE);
    await page.getByTestId('class-page-canceled').waitFor();
    const classId = Number(new URL(page.url()).searchParams.get('id'));

    await page.getByTestId('class-page-more').click();
    await page.getByTestId('class-action-reactivateClass').click();
    await answer(page, 'take place again?', 'Reactivate');
    await page.locator('[data-testid="class-page-main"][data-status="can_enroll"]').waitFor();
    assert.equal(await page.getByTestId('class-page-canceled').count(), 0);

    // The professor, from the hero's avatar.
    await page.getByTestId('class-page-change-professor').click();
    const professors = page.getByTestId('professor-selector');
    await professors.getByRole('button', { name: /Paulo Professor/ }).click();
    await professors.waitFor({ state: 'detached' });
    await page.getByText('Professor updated successfully.').waitFor();
    await page.getByTestId('class-page-professor').getByText('Paulo Professor').waitFor();

    // An assistant, from the assistants card.
    await page.getByTestId('class-page-add-assistant').click();
    const assistants = page.getByTestId('add-assistant');
    await assistants.getByText('Sara Student').click();
    await assistants.getByTestId('add-assistant-save').click();
    await assistants.waitFor({ state: 'detached' });
    await page.getByText('Assistants updated: 1 added.').waitFor();
    await page.getByTestId('class-page-assistant-person').getByText('Sara Student').waitFor();

    const stored = await owner.call<ClassRecord & { professor_id: number }>('GET', `/api/classes/${classId}`);
    assert.equal(stored.data.status, 'normal');
    assert.equal(stored.data.professor_id, professorId);
    const listed = await owner.call<{ assistants: { userId?: number; id?: number }[] }>('GET', `/api/classes/${classId}/assistant-professors`);
    assert.deepEqual(
      listed.data.assistants.map((entry) => entry.userId ?? entry.id),
      [assistantId],
    );
  });
});

describe('the class page, as a student', () => {
  const TITLE = 'Class page e2e join';
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment();
    const owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    await oneClassRule(owner, await academyOf(owner), TITLE, nextWeekDay(3));
    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.student1);
  });
  after(async () => {
    await env?.close();
  });

  it('offers to join, and no manager actions; joins, then leaves', async () => {
    await openFromNextWeek(page, TITLE);
    await page.getByTestId('class-page').waitFor();
    const main = page.getByTestId('class-page-main');
    assert.equal(await main.getAttribute('data-status'), 'can_enroll');
    assert.equal(await main.textContent(), 'Join class');
    assert.equal(await main.isEnabled(), true);
    assert.equal(await page.getByTestId('class-page-more').count(), 0);
    assert.equal(await page.getByTestId('class-page-change-professor').count(), 0);
    assert.equal(await page.getByTestId('class-page-add-assistant').count(), 0);

    await main.click();
    await answer(page, 'Do you want to join this class?', 'Confirm');
    await page.locator('[data-testid="class-page-main"][data-status="enrolled_as_student"]').waitFor();
    assert.equal(await main.textContent(), 'Leave class');
    await page.getByTestId('class-page-students').getByText('Enrolled students (1)').waitFor();

    await main.click();
    await answer(page, 'Are you sure you want to leave this class?', 'Leave');
    await page.locator('[data-testid="class-page-main"][data-status="can_enroll"]').waitFor();
    assert.equal(await main.textContent(), 'Join class');
  });
});
