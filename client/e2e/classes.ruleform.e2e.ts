import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

interface RuleRecord {
  id: number;
  title: string;
  frequency: string;
  by_day: string[];
  start_date: string;
  until: string | null;
  count: number | null;
  duration_min: number;
  professor_id: number | null;
  assistant_ids: number[];
}

const TITLE = 'Evening drills';
const EDITED = 'Evening drills (gi)';

describe("the owner's rule form", () => {
  let env: AppEnvironment;
  let page: Page;
  let owner: ServiceSession;
  let academyId: number;
  let ownerId: number;
  let professorId: number;

  const rulesNamed = async (title: string) => {
    const rules = await owner.call<RuleRecord[]>('GET', `/api/academies/${academyId}/recurrence-rules`);
    return rules.data.filter((rule) => rule.title === title);
  };

  before(async () => {
    env = await startAppEnvironment();
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string; time_zone: string }[]>('GET', '/api/academies');
    const demo = academies.data.find((academy) => academy.name === 'Veltra Demo Academy');
    academyId = demo?.id ?? 0;
    assert.equal(demo?.time_zone, 'Europe/Paris');
    ownerId = (await owner.call<{ id: number }>('GET', '/api/users/me')).data.id;
    const members = await owner.call<{ id: number; email: string }[]>('GET', `/api/academies/${academyId}/users?limit=999`);
    professorId = members.data.find((member) => member.email === DEMO_ACCOUNTS.professor)?.id ?? 0;
    // A tablet-wide window: the sidebar, and the rule list as cards.
    page = await env.newPage({ path: '/login', width: 1100, height: 900 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: 'Europe/Paris' });
    await signIn(page, DEMO_ACCOUNTS.owner);
  });

  after(async () => {
    await env?.close();
  });

  it('creates a weekly rule from the management menu and previews it on the right days and time', async () => {
    assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), 'Europe/Paris');
    await page.getByTestId('sidebar-management').click();
    await page.getByTestId('owner-menu-classes').click();
    await page.getByTestId('owner-classes').waitFor();
    await page.getByTestId('rules-new').click();

    const form = page.getByTestId('rule-form');
    await form.waitFor();
    await form.locator('input[name="title"]').fill(TITLE);
    // 7 January 2030 is a Monday.
    await form.locator('input[name="startDate"]').fill('2030-01-07T18:30');
    await form.locator('input[name="durationMin"]').fill('75');
    await form.getByRole('button', { name: 'Monday' }).click();
    await form.getByRole('button', { name: 'Thursday' }).click();
    await form.getByLabel('Number of occurrences').check();
    await form.locator('input[name="count"]').fill('5');

    // The pickers replace the form for a moment; it comes back with what was typed and what was picked.
    await form.getByTestId('rule-professor-pick').click();
    const professors = page.getByTestId('professor-selector');
    await professors.getByText('Paulo Professor').waitFor();
    const paulo = professors.getByTestId('professor-row').filter({ hasText: 'Paulo Professor' });
    assert.equal(await paulo.locator('.tr-muted').textContent(), 'Professor', 'each row names the role in the academy');
    await professors.getByText('Paulo Professor').click();
    await form.getByTestId('rule-professor-names').getByText('Paulo Professor').waitFor();
    await form.getByTestId('rule-assistants-pick').click();
    const assistants = page.getByTestId('add-assistant');
    await assistants.getByPlaceholder('Search by name or e-mail').fill('owner@demo');
    await assistants.getByTestId('assistant-row').filter({ hasText: 'Olivia Owner' }).getByRole('checkbox').check();
    await assistants.getByRole('button', { name: 'Save (+1)' }).click();
    await form.getByTestId('rule-assistants-names').getByText('Olivia Owner').waitFor();
    assert.equal(await form.locator('input[name="title"]').inputValue(), TITLE);
    assert.equal(await form.locator('input[name="count"]').inputValue(), '5');

    const preview = form.getByTestId('rule-preview');
    assert.equal(await preview.getByTestId('rule-preview-month').textContent(), 'January 2030');
    // English weeks start on Sunday.
    assert.equal(await preview.locator('th').first().textContent(), 'Sun');
    const classDays = await preview.locator('td.cf-preview__day--on').evaluateAll((cells) =>
      cells.map((cell) => `${cell.getAttribute('data-date')} ${cell.querySelector('[data-testid="preview-class"]')?.textContent ?? ''}`),
    );
    assert.deepEqual(classDays, [
      '2030-01-07 18:30 Evenin...',
      '2030-01-10 18:30 Evenin...',
      '2030-01-14 18:30 Evenin...',
      '2030-01-17 18:30 Evenin...',
      '2030-01-21 18:30 Evenin...',
    ]);
    assert.equal(await preview.getByTestId('rule-preview-count').textContent(), '5 occurrences generated');
    await page.screenshot({ path: screenshotPath('classes-ruleform-preview') });

    await form.getByTestId('rule-submit').click();
    await page.getByTestId('owner-classes').waitFor();
    await form.waitFor({ state: 'detached' });

    const [rule] = await rulesNamed(TITLE);
    assert.ok(rule, 'the rule is stored');
    assert.deepEqual(rule.by_day, ['MO', 'TH']);
    assert.equal(rule.frequency, 'weekly');
    assert.equal(Date.parse(rule.start_date), Date.parse('2030-01-07T17:30:00Z'), '18:30 in Paris');
    assert.equal(rule.count, 5);
    assert.equal(rule.until, null);
    assert.equal(rule.duration_min, 75);
    assert.equal(rule.professor_id, professorId);
    assert.deepEqual(rule.assistant_ids, [ownerId]);
  });

  it('finds the rule in the list, edits its title and keeps its schedule', async () => {
    const [rule] = await rulesNamed(TITLE);
    assert.ok(rule);
    const card = page.getByTestId(`rule-card-${rule.id}`);
    await card.waitFor();
    await card.getByTestId(`rule-edit-${rule.id}`).click();

    const form = page.getByTestId('rule-form');
    const title = form.locator('input[name="title"]');
    await form.locator('input[name="title"][value="Evening drills"]').waitFor();
    assert.equal(await form.locator('input[name="count"]').inputValue(), '5', 'a counted rule opens in the count mode');
    assert.equal(await form.locator('input[name="startDate"]').inputValue(), '2030-01-07T18:30');
    await title.fill(EDITED);
    await form.getByTestId('rule-submit').click();
    await form.waitFor({ state: 'detached' });

    await card.getByText(EDITED).waitFor();
    const [edited] = await rulesNamed(EDITED);
    assert.ok(edited, 'the new title is stored');
    assert.equal(edited.id, rule.id);
    assert.deepEqual(edited.by_day, ['MO', 'TH']);
    assert.equal(edited.count, 5);
    assert.equal(Date.parse(edited.start_date), Date.parse(rule.start_date));
  });
});
