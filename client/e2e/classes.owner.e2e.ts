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
  original_date: string;
  actual_date: string | null;
}

const ZONE = 'Europe/Paris';
const TITLE = 'Evening drills e2e';

/** The calendar day in Paris, `days` from now: "yyyy-MM-dd". */
function parisDay(days: number): string {
  const at = new Date(Date.now() + days * 86_400_000);
  return new Intl.DateTimeFormat('en-CA', { timeZone: ZONE, year: 'numeric', month: '2-digit', day: '2-digit' }).format(at);
}

/** The first Monday at least a week ahead, so that the class lies in the created-classes list's default window. */
function mondayAhead(): string {
  for (let days = 7; days < 14; days += 1) {
    const day = parisDay(days);
    if (new Date(`${day}T12:00:00Z`).getUTCDay() === 1) return day;
  }
  throw new Error('no Monday in a week');
}

function plusDays(day: string, days: number): string {
  return new Date(Date.parse(`${day}T12:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);
}

async function resize(page: Page, width: number, height = 900): Promise<void> {
  await page.setViewportSize({ width, height });
}

/** Answers the front dialog with the named button. */
async function answer(page: Page, text: string, button: string): Promise<void> {
  const dialog = page.getByRole('alertdialog');
  await dialog.getByText(text).waitFor();
  await dialog.getByRole('button', { name: button, exact: true }).click();
  await dialog.getByText(text).waitFor({ state: 'detached' });
}

describe('the owner timetable screens', () => {
  let env: AppEnvironment;
  let page: Page;
  let owner: ServiceSession;
  let academyId: number;
  let ruleId: number;
  let classId: number;
  const monday = mondayAhead();
  const wednesday = plusDays(monday, 2);

  const stored = async () => (await owner.call<ClassRecord>('GET', `/api/classes/${classId}`)).data;

  before(async () => {
    env = await startAppEnvironment();
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);

    const rule = await owner.call<{ id: number }>('POST', `/api/academies/${academyId}/recurrence-rules`, {
      title: TITLE,
      description: 'Drills after work',
      frequency: 'weekly',
      interval: 1,
      start_date: `${monday}T19:00:00`,
      duration_min: 60,
      max_capacity: null,
      professor_id: null,
      address_id: null,
      required_materials: [],
      difficulty: 'beginner',
      need_subscription: false,
      sport_id: null,
      by_day: ['MO'],
      count: 4,
    });
    assert.equal(rule.status, 201);
    ruleId = rule.data.id;
    const materialised = await owner.call<ClassRecord>('PUT', `/api/academies/${academyId}/recurrence-rules/${ruleId}/classes`, {
      class_date: `${monday}T19:00:00`,
    });
    assert.equal(materialised.status, 201);
    classId = materialised.data.id;

    page = await env.newPage({ path: '/login', width: 600 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: ZONE });
    await signIn(page, DEMO_ACCOUNTS.owner);
    assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), ZONE);
  });

  after(async () => {
    await env?.close();
  });

  it('finds the rule as a card on a narrow window and in the table on a wide one', async () => {
    await page.getByTestId('tab-owner').click();
    await page.getByTestId('owner-menu-screen').waitFor();
    await page.getByTestId('owner-menu-classes').click();
    const card = page.getByTestId(`rule-card-${ruleId}`);
    await card.waitFor();
    const text = (await card.textContent()) ?? '';
    assert.match(text, new RegExp(TITLE));
    assert.match(text, /Every week on Monday/);
    assert.match(text, /19:00 - 20:00/);
    assert.match(text, /Beginner/);
    await page.screenshot({ path: screenshotPath('classes-owner-cards') });

    await resize(page, 1400);
    await page.getByTestId('sidebar-management').click();
    await page.waitForURL((url) => url.pathname === '/owner');
    await page.getByTestId('owner-menu-classes').click();
    const row = page.getByTestId(`rule-row-${ruleId}`);
    await row.waitFor();
    assert.equal(await page.getByTestId('owner-side-menu').count(), 1, 'the management menu stands beside the table');
    assert.deepEqual(
      (await row.locator('td').allTextContents()).slice(0, 7),
      [TITLE, '', 'Mon', '19:00 - 20:00', '60 min', '', 'Active'],
    );
    // A second click on a header reverses its order.
    const titles = () => page.getByTestId('rules-table').locator('tbody tr td:first-child').allTextContents();
    await page.getByTestId('rules-sort-title').click();
    const ascending = await titles();
    await page.getByTestId('rules-sort-title').click();
    assert.deepEqual(await titles(), [...ascending].reverse());
    await page.screenshot({ path: screenshotPath('classes-owner-table') });
  });

  it("opens a rule's classes from its row", async () => {
    await page.getByTestId(`rule-row-${ruleId}`).getByRole('button', { name: TITLE }).click();
    const screen = page.getByTestId('rule-occurrences');
    await screen.waitFor();
    await page.getByTestId('rule-occurrences-chip-all').getByText('All (1)').waitFor();
    assert.equal(await page.getByTestId('rule-occurrences-chip-future').textContent(), 'Upcoming (1)');
    assert.equal(await page.getByTestId('rule-occurrences-chip-past').textContent(), 'Past (0)');
    await page.getByTestId('rule-occurrences-chip-past').click();
    await page.getByTestId('rule-occurrences-empty').getByText('No past classes').waitFor();
    await page.getByTestId('rule-occurrences-chip-all').click();
    await screen.getByTestId(`class-card-${classId}`).waitFor();
  });

  it('finds the stored class among the created classes and opens it', async () => {
    await page.getByTestId('owner-menu-classes').click();
    await page.getByTestId('owner-classes-created').click();
    await page.getByTestId('created-classes').waitFor();
    assert.equal(await page.getByTestId('class-filters-reset').count(), 0, 'the filters start at their defaults');
    await page.getByTestId('class-filters-search').fill('evening drills');
    await page.getByTestId('class-filters-reset').waitFor();
    const card = page.getByTestId(`class-card-${classId}`);
    await card.waitFor();
    assert.match((await card.textContent()) ?? '', /Mon.*19:00 - 20:00.*0 enrolled/);
    await page.getByTestId('class-filters-status').selectOption('canceled');
    await page.getByTestId('created-classes-empty').getByText('No classes match the filters').waitFor();
    await page.getByTestId('class-filters-status').selectOption('all');

    await card.click();
    await page.getByTestId('owner-class-detail').waitFor();
    const day = new Date(`${monday}T12:00:00Z`);
    const expected = `Monday ${day.getUTCDate()} ${day.toLocaleString('en-US', { month: 'long', timeZone: 'UTC' })} ${day.getUTCFullYear()}`;
    assert.equal(await page.getByTestId('class-detail-date').textContent(), expected);
    assert.equal(await page.getByTestId('class-detail-time').textContent(), '19:00 - 20:00 (60 min)');
    assert.equal(await page.getByTestId('class-banner-moved').count(), 0);
  });

  it('moves the class to another day, then back to its scheduled date', async () => {
    await page.getByTestId('class-detail-edit').click();
    const form = page.getByTestId('class-edit');
    await form.locator('input[name="date"]').waitFor();
    await form.locator('input[name="date"]').fill(`${wednesday}T20:30`);
    await form.getByTestId('class-edit-moved-info').waitFor();
    await form.getByTestId('class-edit-submit').click();
    await answer(page, 'Class updated successfully', 'OK');

    await page.getByTestId('class-banner-moved').waitFor();
    assert.match((await page.getByTestId('class-detail-date').textContent()) ?? '', /^Wednesday /);
    assert.equal(await page.getByTestId('class-detail-time').textContent(), '20:30 - 21:30 (60 min)');
    const moved = await stored();
    assert.equal(moved.status, 'moved');
    assert.ok(moved.actual_date, 'the new date is stored');
    await page.screenshot({ path: screenshotPath('classes-owner-moved') });

    await page.getByTestId('class-detail-edit').click();
    await form.getByTestId('class-edit-scheduled').getByRole('button', { name: 'Reset to original date' }).click();
    await form.getByTestId('class-edit-submit').click();
    await answer(page, 'Class updated successfully', 'OK');
    await page.getByTestId('owner-class-detail').waitFor();
    await page.getByTestId('class-banner-moved').waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('class-detail-time').textContent(), '19:00 - 20:00 (60 min)');
    const back = await stored();
    assert.equal(back.status, 'normal');
    assert.equal(back.actual_date, null);
  });

  it('cancels the class after asking, and reactivates it', async () => {
    await page.getByTestId('class-detail-cancel').click();
    await answer(page, 'All enrolled students will be notified.', 'Confirm');
    await answer(page, 'The class has been canceled', 'OK');
    // Back on the list, the card says so.
    const card = page.getByTestId(`class-card-${classId}`);
    await card.getByText('Canceled').waitFor();
    assert.equal((await stored()).status, 'canceled');

    await card.click();
    await page.getByTestId('class-banner-canceled').waitFor();
    await page.screenshot({ path: screenshotPath('classes-owner-canceled') });
    await page.getByTestId('class-detail-reactivate').click();
    await answer(page, 'The class has been reactivated', 'OK');
    await card.waitFor();
    assert.equal(await card.getByText('Canceled').count(), 0);
    assert.equal((await stored()).status, 'normal');
  });

  it('deletes the rule only after two confirmations', async () => {
    await page.getByTestId('owner-menu-classes').click();
    await page.getByTestId('rules-table').waitFor();
    await resize(page, 600);
    await page.getByTestId(`rule-delete-${ruleId}`).click();
    await answer(page, `Are you sure you want to delete the rule "${TITLE}"? All future classes generated by this rule will also be deleted.`, 'Cancel');
    assert.equal(await page.getByTestId(`rule-card-${ruleId}`).count(), 1);

    await page.getByTestId(`rule-delete-${ruleId}`).click();
    await answer(page, 'All future classes generated by this rule will also be deleted.', 'Continue');
    await answer(page, 'WARNING: This action is irreversible!', 'Delete permanently');
    await page.getByTestId(`rule-card-${ruleId}`).waitFor({ state: 'detached' });
    const rules = await owner.call<{ id: number }[]>('GET', `/api/academies/${academyId}/recurrence-rules`);
    assert.equal(
      rules.data.some((rule) => rule.id === ruleId),
      false,
    );
  });
});
