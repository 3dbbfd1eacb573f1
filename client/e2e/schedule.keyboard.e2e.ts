// One keyboard-only journey of the demo owner: sign in, walk the schedule's
// toolbar, use its radio groups and period keys, open a class from the week
// and from the Enrollments list, work the class page's sheet, dialog and
// picker, and come back. No step uses the mouse; each starts where the
// previous one left the focus.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, markDocument, waitForReloadedHome } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { clientRoot, screenshotPath } from './support/paths';

/** What has the focus, as far as these steps care. */
interface Focus {
  testId: string;
  name: string;
  role: string;
  checked: string | null;
  opener: string;
  /** Inside the given container (a testid or a role selector), when asked. */
  inside: boolean;
  /** Focus that the keyboard brought shows a ring: an outline or a shadow. */
  ring: boolean;
  onBody: boolean;
}

/** A catalogue text as the page shows it: the browser runs in English (support/chromium.ts). */
function catalogueText(namespace: string, path: string): string {
  const catalogue = JSON.parse(readFileSync(join(clientRoot, 'i18n', 'en', `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
  assert.equal(typeof text, 'string', `${namespace}:${path}`);
  return text as string;
}

async function focus(page: Page, within?: string): Promise<Focus> {
  return page.evaluate((container) => {
    const active = document.activeElement as HTMLElement | null;
    const node = active ?? document.body;
    const style = getComputedStyle(node);
    const outlined = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
    return {
      testId: node.dataset.testid ?? '',
      name: node.getAttribute('name') ?? '',
      role: node.getAttribute('role') ?? '',
      checked: node.getAttribute('aria-checked'),
      opener: node.dataset.opener ?? '',
      inside: container !== undefined && node.closest(container) !== null,
      ring: node.matches(':focus-visible') && (outlined || style.boxShadow !== 'none'),
      onBody: node === document.body,
    };
  }, within);
}

/** Presses Tab (or Shift+Tab) until the focus matches; returns every stop on the way. Fails past `max` presses. */
async function tabUntil(page: Page, wanted: (focus: Focus) => boolean, options: { backwards?: boolean; max?: number; within?: string } = {}): Promise<Focus[]> {
  const stops: Focus[] = [];
  for (let press = 0; press < (options.max ?? 40); press += 1) {
    await page.keyboard.press(options.backwards ? 'Shift+Tab' : 'Tab');
    const now = await focus(page, options.within);
    stops.push(now);
    if (wanted(now)) return stops;
  }
  assert.fail(`not reached by ${options.backwards ? 'Shift+Tab' : 'Tab'}: ${stops.map((stop) => stop.testId || stop.name || stop.role).join(' > ')}`);
}

const byTestId = (testId: string) => (focus: Focus) => focus.testId === testId;
const agendaTitle = async (page: Page) => (await page.getByTestId('agenda-title').textContent()) ?? '';
const waitForTitleChange = (page: Page, before: string) =>
  page.waitForFunction((shown) => document.querySelector('[data-testid="agenda-title"]')?.textContent !== shown, before);

describe('the schedule by keyboard alone, as the demo owner', () => {
  let env: AppEnvironment;
  let page: Page;
  let thisWeek: string;
  /** The class the week's box opened, and the week it was in. */
  let opened: { week: string; classId: number };

  before(async () => {
    env = await startAppEnvironment();
    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
  });
  after(async () => {
    await env?.close();
  });

  it('signs in from the login form with Tab, typing and Enter', async () => {
    await page.locator('input[name="email"]').waitFor();
    await tabUntil(page, (stop) => stop.name === 'email', { max: 10 });
    await page.keyboard.type(DEMO_ACCOUNTS.owner);
    await page.keyboard.press('Tab');
    assert.equal((await focus(page)).name, 'password');
    await page.keyboard.type(DEMO_PASSWORD);
    await markDocument(page);
    await page.keyboard.press('Enter');
    await waitForReloadedHome(page);
    // Owners start on the week.
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
    await page.locator('[data-testid="week-grid"] [data-opener]').first().waitFor();
    thisWeek = await agendaTitle(page);
  });

  it('reaches every toolbar control with Tab, one stop per radio group, each with a visible ring', async () => {
    const stops = await tabUntil(page, (stop) => stop.testId.startsWith('agenda-box-'));
    const toolbar = stops.filter((stop) => /^(schedule-tabs|agenda)-/.test(stop.testId) && !stop.testId.startsWith('agenda-box-'));
    assert.deepEqual(
      toolbar.map((stop) => stop.testId),
      ['schedule-tabs-agenda', 'agenda-mode-week', 'agenda-previous', 'agenda-next'],
    );
    for (const stop of [...toolbar, stops.at(-1)!]) assert.ok(stop.ring, `${stop.testId} shows where the focus is`);
    for (const stop of toolbar.slice(0, 2)) {
      assert.equal(stop.role, 'radio');
      assert.equal(stop.checked, 'true', `${stop.testId}: the Tab stop of a radio group is its checked option`);
    }
    // The two groups as assistive tools see them.
    const groups = [
      { name: catalogueText('classes', 'tabs.label'), options: ['schedule-tabs-agenda', 'schedule-tabs-enrollments'], checked: 'schedule-tabs-agenda' },
      { name: catalogueText('classes', 'agenda.viewModeLabel'), options: ['agenda-mode-day', 'agenda-mode-week', 'agenda-mode-month'], checked: 'agenda-mode-week' },
    ];
    for (const group of groups) {
      const radios = page.getByRole('radiogroup', { name: group.name }).getByRole('radio');
      assert.deepEqual(await radios.evaluateAll((nodes) => nodes.map((node) => (node as HTMLElement).dataset.testid)), group.options, group.name);
      assert.deepEqual(await radios.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('aria-checked'))), group.options.map((option) => String(option === group.checked)), group.name);
    }

    // Away from this week a "This week" button joins the toolbar, right after the arrows.
    await tabUntil(page, byTestId('agenda-next'), { backwards: true });
    await page.keyboard.press('Enter');
    await waitForTitleChange(page, thisWeek);
    const today = await tabUntil(page, byTestId('agenda-today'), { max: 1 });
    assert.ok(today[0]!.ring);
    await page.keyboard.press('Enter');
    await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    assert.equal(await agendaTitle(page), thisWeek);
    // "This week" removes itself once pressed: the keyboard lands on a control that stays.
    const after = await focus(page, '[data-testid="agenda"]');
    assert.ok(after.inside, `focus stays in the agenda after "This week" (now on ${after.onBody ? 'the body' : after.testId})`);
  });

  it('moves the choice of each radio group with the arrow keys, focus and checked state together', async () => {
    await page.getByTestId('agenda-mode-week').waitFor();
    await tabUntil(page, byTestId('agenda-mode-week'), { max: 80 });
    // Down and Right go forward, Up and Left back; both ends wrap around.
    const steps: [string, string][] = [
      ['ArrowDown', 'month'],
      ['ArrowRight', 'day'],
      ['ArrowUp', 'month'],
      ['ArrowLeft', 'week'],
    ];
    for (const [key, mode] of steps) {
      await page.keyboard.press(key);
      await page.locator(`[data-testid="agenda"][data-mode="${mode}"]`).waitFor();
      const now = await focus(page);
      assert.equal(now.testId, `agenda-mode-${mode}`, `${key} moves the focus with the choice`);
      assert.equal(now.checked, 'true');
      assert.equal(await page.getByTestId('agenda-mode').locator('[aria-checked="true"]').count(), 1);
      assert.equal(await page.getByTestId('agenda-mode').locator('[tabindex="0"]').count(), 1, 'one Tab stop');
    }

    // The sub-tabs: Enrollments and back, the week the agenda showed kept meanwhile.
    await tabUntil(page, byTestId('agenda-next'), { max: 3 });
    await page.keyboard.press('Enter');
    await waitForTitleChange(page, thisWeek);
    const nextWeek = await agendaTitle(page);
    await tabUntil(page, byTestId('schedule-tabs-agenda'), { backwards: true });
    await page.keyboard.press('ArrowRight');
    await page.getByTestId('enrolled-list').waitFor();
    assert.deepEqual(await focus(page).then((now) => [now.testId, now.checked]), ['schedule-tabs-enrollments', 'true']);
    await page.keyboard.press('ArrowLeft');
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
    assert.deepEqual(await focus(page).then((now) => [now.testId, now.checked]), ['schedule-tabs-agenda', 'true']);
    // The agenda keeps its day, week or month across the sub-tabs (and a class page).
    assert.equal(await agendaTitle(page), nextWeek, 'the agenda still shows the week it showed');
  });

  it('moves the period with ←/→ from a focused class box and comes back with Home', async () => {
    if (await page.getByTestId('agenda-today').isVisible()) {
      await tabUntil(page, byTestId('agenda-today'), { max: 80 });
      await page.keyboard.press('Enter');
      await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    }
    await tabUntil(page, (stop) => stop.testId.startsWith('agenda-box-'), { max: 80 });
    await page.keyboard.press('ArrowRight');
    await waitForTitleChange(page, thisWeek);
    // The focused box goes with its week; the keyboard stays in the agenda, where ← and Home still work.
    const moved = await focus(page, '[data-testid="agenda"]');
    assert.ok(moved.inside, `focus stays in the agenda after → (now on ${moved.onBody ? 'the body' : moved.testId})`);
    const nextWeek = await agendaTitle(page);
    await page.keyboard.press('ArrowRight');
    await waitForTitleChange(page, nextWeek);
    await page.keyboard.press('Home');
    await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    assert.equal(await agendaTitle(page), thisWeek);
  });

  it('opens an unstored class of next week with Enter and reaches every button of its page with Tab', async () => {
    if (await page.getByTestId('agenda-today').isVisible()) {
      await tabUntil(page, byTestId('agenda-today'), { max: 80 });
      await page.keyboard.press('Enter');
      await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    }
    await tabUntil(page, byTestId('agenda-next'), { max: 80 });
    await page.keyboard.press('Enter');
    await waitForTitleChange(page, thisWeek);
    const week = await agendaTitle(page);
    // A class of a rule that is not stored yet: the page stores it on arrival.
    const box = (await tabUntil(page, (stop) => stop.testId.startsWith('agenda-box-o-'))).at(-1)!;
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname === '/course-modal' && url.searchParams.has('id'));
    await page.getByTestId('class-page').waitFor();
    opened = { week, classId: Number(new URL(page.url()).searchParams.get('id')) };
    assert.ok(opened.classId > 0);
    assert.ok(box.opener !== '');

    // Every button of the page, in reading order, each showing its focus.
    const stops = await tabUntil(page, byTestId('class-page-more'));
    const reached = stops.map((stop) => stop.testId);
    const expected = ['class-page-back', 'class-page-share', 'class-page-my-classes', 'class-page-change-professor', 'class-page-add-assistant', 'class-page-more'];
    assert.deepEqual(
      reached.filter((testId) => expected.includes(testId)),
      expected,
    );
    for (const stop of stops.filter((entry) => entry.testId.startsWith('class-page-'))) assert.ok(stop.ring, `${stop.testId} shows where the focus is`);
  });

  it('opens the action sheet from "…" with Enter, keeps Tab inside it, and closes it with Escape back onto "…"', async () => {
    assert.equal((await focus(page)).testId, 'class-page-more');
    const sheet = page.getByRole('dialog', { name: catalogueText('classes', 'courseModal.sheets.actionsTitle') });
    await page.keyboard.press('Enter');
    await sheet.waitFor();
    const first = await focus(page, '[role="dialog"]');
    assert.ok(first.inside && first.testId.startsWith('class-action-'), `focus on the first action, not ${first.testId}`);
    // Tabbing past its last action wraps inside the sheet.
    const actionCount = await sheet.locator('[data-testid^="class-action-"]').count();
    for (let press = 0; press < actionCount; press += 1) await page.keyboard.press('Tab');
    const pastLast = await focus(page, '[role="dialog"]');
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    assert.equal((await focus(page)).testId, 'class-page-more', 'Escape gives the focus back to "…"');
    // The sheet is modal: Tab wraps from its last action to its first.
    assert.ok(pastLast.inside, `Tab past the last action stays in the sheet (went to ${pastLast.onBody ? 'the body' : pastLast.testId})`);
  });

  it('answers a confirmation from the sheet with Escape, which cancels nothing and leaves the focus on "…"', async () => {
    if ((await focus(page)).testId !== 'class-page-more') await tabUntil(page, byTestId('class-page-more'), { max: 30 });
    const sheet = page.getByRole('dialog', { name: catalogueText('classes', 'courseModal.sheets.actionsTitle') });
    await page.keyboard.press('Enter');
    await sheet.waitFor();
    await tabUntil(page, byTestId('class-action-cancelClass'), { max: 5 });
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('All enrolled students will be notified.', { exact: false }).waitFor();
    const inDialog = await focus(page, '[role="alertdialog"]');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal((await focus(page)).testId, 'class-page-more');
    assert.notEqual(await page.getByTestId('class-page-main').getAttribute('data-status'), 'canceled', 'Escape did not cancel the class');
    assert.equal(await page.getByTestId('class-page-canceled').count(), 0);
    // The confirmation takes the focus (Enter must not act on the page behind) and gives it back to "…".
    assert.ok(inDialog.inside, `the confirmation takes the focus (left on ${inDialog.testId || 'the body'})`);
  });

  it('closes the professor picker with Escape onto the button that opened it, then the page onto its box', async () => {
    await tabUntil(page, byTestId('class-page-change-professor'), { backwards: true, max: 30 });
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname === '/professor-selector');
    await page.getByTestId('professor-selector').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForURL((url) => url.pathname === '/course-modal');
    await page.waitForFunction(() => (document.activeElement as HTMLElement | null)?.dataset.testid === 'class-page-change-professor');
    await page.screenshot({ path: screenshotPath('schedule-keyboard-class-page') });

    // Escape closes the page: back on the week it was opened from, on the box, now a stored class.
    await page.keyboard.press('Escape');
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
    // The agenda comes back on the week the class was opened from, so the box can take the focus back.
    assert.equal(await agendaTitle(page), opened.week, 'back on the week the class was opened from');
    await page.getByTestId(`agenda-box-c-${opened.classId}`).waitFor();
    await page.waitForFunction((testId) => (document.activeElement as HTMLElement | null)?.dataset.testid === testId, `agenda-box-c-${opened.classId}`);
  });

  it('opens a class from the Enrollments list with Enter and comes back to its row', async () => {
    await tabUntil(page, byTestId('schedule-tabs-agenda'), { max: 80 });
    await page.keyboard.press('ArrowRight');
    const list = page.getByTestId('enrolled-list');
    await list.locator('[data-opener]').first().waitFor();
    // Down the list to its last row: far from today's rows, where the list opens.
    const stops = await tabUntil(page, (stop) => !stop.inside, { within: '[data-testid="enrolled-list"]', max: 80 });
    assert.ok(stops.length > 3, 'the owner has several classes listed');
    const last = (await tabUntil(page, (stop) => stop.opener !== '', { backwards: true, max: 3 })).at(-1)!;
    assert.ok(last.ring);
    await page.keyboard.press('Enter');
    await page.getByTestId('class-page').waitFor();
    await page.keyboard.press('Escape');
    await list.waitFor();
    assert.equal(await page.getByTestId('schedule-tabs-enrollments').getAttribute('aria-checked'), 'true');
    await page.waitForFunction((opener) => (document.activeElement as HTMLElement | null)?.dataset.opener === opener, last.opener, { timeout: 5_000 });
    const back = await focus(page, '[data-testid="enrolled-list"]');
    assert.ok(back.inside && back.ring);
  });
  it('in day mode, opens a class of a later day from the list with Enter and comes back to its row', async () => {
    await tabUntil(page, byTestId('schedule-tabs-enrollments'), { backwards: true, max: 80 });
    await page.keyboard.press('ArrowLeft');
    await tabUntil(page, (stop) => stop.testId.startsWith('agenda-mode-'), { max: 3 });
    while ((await page.getByTestId('agenda').getAttribute('data-mode')) !== 'day') await page.keyboard.press('ArrowLeft');
    assert.equal((await focus(page)).testId, 'agenda-mode-day');
    // The day strip is one Tab stop: the selected day.
    const strip = await tabUntil(page, (stop) => stop.inside, { within: '[data-testid="day-strip"]', max: 1 });
    assert.ok(strip[0]!.ring);
    assert.equal(await page.getByTestId('day-strip').locator('[tabindex="0"]').count(), 1);
    await tabUntil(page, byTestId('agenda-next'), { max: 2 });
    // From tomorrow on, the first day with a class the owner can open.
    let row: Focus | undefined;
    for (let day = 1; day <= 7 && row === undefined; day += 1) {
      const shown = await page.getByTestId('schedule-day-list').getAttribute('data-date');
      await page.keyboard.press('Enter');
      await page.locator(`[data-testid="schedule-day-list"]:not([data-date="${shown}"])`).waitFor();
      await page.locator('[data-testid="schedule-day-list"] .class-item--placeholder').first().waitFor({ state: 'detached' });
      if ((await page.getByTestId('schedule-day-list').locator('[data-opener]').count()) === 0) continue;
      row = (await tabUntil(page, (stop) => stop.opener !== '', { max: 3 })).at(-1)!;
    }
    assert.ok(row, 'a class in the coming week');
    assert.ok(row.ring);
    const date = await page.getByTestId('schedule-day-list').getAttribute('data-date');
    await page.keyboard.press('Enter');
    await page.getByTestId('class-page').waitFor();
    const title = (await page.getByTestId('class-page').locator('h1').textContent()) ?? '';
    await page.keyboard.press('Escape');
    await page.getByTestId('schedule-day-list').waitFor();
    // As in the week, the agenda comes back on the day shown.
    assert.equal(await page.getByTestId('schedule-day-list').getAttribute('data-date'), date, 'back on the day the class was opened from');
    // The row may now be the stored class in the occurrence's place: it is known by its title.
    await page.waitForFunction(
      (name) => document.activeElement?.closest('[data-testid="schedule-day-list"] [data-testid="class-item"]')?.getAttribute('aria-label') === name,
      title,
      { timeout: 5_000 },
    );
  });
});
