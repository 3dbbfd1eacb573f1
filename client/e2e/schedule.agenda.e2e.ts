import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, markDocument, signIn, waitForReloadedHome } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

const ZONE = 'Europe/Paris';
const TITLE = 'Agenda e2e class';

/** Today's calendar day in Paris: "yyyy-MM-dd". */
function parisToday(): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: ZONE, year: 'numeric', month: '2-digit', day: '2-digit' }).format(new Date());
}

const agenda = (page: Page) => page.getByTestId('agenda');
const title = async (page: Page) => (await page.getByTestId('agenda-title').textContent()) ?? '';

async function waitForMode(page: Page, mode: string): Promise<void> {
  await page.locator(`[data-testid="agenda"][data-mode="${mode}"]`).waitFor();
}

/** Whether the page itself scrolls sideways (the grids may scroll inside themselves). */
async function pageOverflows(page: Page): Promise<boolean> {
  return page.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth + 1);
}

describe('the schedule agenda', () => {
  let env: AppEnvironment;
  let page: Page;
  let owner: ServiceSession;
  let academyId: number;
  let classId: number;

  before(async () => {
    env = await startAppEnvironment();
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);
    // A one-class rule today at 20:00 Paris time, stored as a class: it lies in the current week.
    const today = parisToday();
    const rule = await owner.call<{ id: number }>('POST', `/api/academies/${academyId}/recurrence-rules`, {
      title: TITLE,
      description: '',
      frequency: 'weekly',
      interval: 1,
      start_date: `${today}T20:00:00`,
      count: 1,
      duration_min: 60,
      max_capacity: null,
      professor_id: null,
      address_id: null,
      required_materials: [],
      difficulty: null,
      need_subscription: false,
      sport_id: null,
    });
    assert.equal(rule.status, 201, JSON.stringify(rule));
    const stored = await owner.call<{ id: number }>('PUT', `/api/academies/${academyId}/recurrence-rules/${rule.data.id}/classes`, {
      class_date: `${today}T20:00:00`,
    });
    assert.ok(stored.status === 200 || stored.status === 201, JSON.stringify(stored));
    classId = stored.data.id;

    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.professor);
  });
  after(async () => {
    await env?.close();
  });

  it('opens in week mode for a professor; month, once picked, survives a reload', async () => {
    await waitForMode(page, 'week');
    assert.equal(await page.getByTestId('week-column-6').count(), 1);
    await page.getByTestId('agenda-mode-month').click();
    await waitForMode(page, 'month');
    assert.equal(await page.getByTestId('agenda-mode-month').getAttribute('aria-checked'), 'true');
    await markDocument(page);
    await page.reload();
    await waitForReloadedHome(page);
    await waitForMode(page, 'month');
    await page.getByTestId(`month-cell-${parisToday()}`).getByText(TITLE).waitFor();
  });

  it('shows a class the owner cancels as canceled in the week', async () => {
    const canceled = await owner.call('POST', `/api/classes/${classId}/cancel`, { reason: 'Mat repairs' });
    assert.equal(canceled.status, 200, JSON.stringify(canceled));
    await markDocument(page);
    await page.reload();
    await waitForReloadedHome(page);
    await page.getByTestId('agenda-mode-week').click();
    await waitForMode(page, 'week');
    const box = page.getByTestId(`agenda-box-c-${classId}`);
    await box.waitFor();
    assert.equal(await box.getAttribute('data-kind'), 'canceled');
    await box.getByText('Canceled').waitFor();
    // The canceled colours of each theme.
    assert.equal(await box.evaluate((node) => getComputedStyle(node).color), 'rgb(198, 40, 40)');
    await page.screenshot({ path: screenshotPath('schedule-agenda-week-1400') });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    assert.equal(await box.evaluate((node) => getComputedStyle(node).color), 'rgb(255, 69, 58)');
    assert.equal(await box.evaluate((node) => getComputedStyle(node).backgroundColor), 'rgb(92, 26, 26)');
    await page.screenshot({ path: screenshotPath('schedule-agenda-week-1400-dark') });
    await page.emulateMedia({ colorScheme: 'light' });
  });

  it('moves a period with the arrow keys, returns with Home and opens a box with Enter', async () => {
    await waitForMode(page, 'week');
    const thisWeek = await title(page);
    await page.getByTestId('agenda-next').focus();
    await page.keyboard.press('ArrowRight');
    await page.getByTestId('agenda-today').waitFor();
    const nextWeek = await title(page);
    assert.notEqual(nextWeek, thisWeek);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.notEqual(await title(page), nextWeek);
    assert.notEqual(await title(page), thisWeek);
    await page.keyboard.press('Home');
    await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    assert.equal(await title(page), thisWeek);

    // Arrows inside the mode toggle pick a mode instead.
    await page.getByTestId('agenda-mode-week').focus();
    await page.keyboard.press('ArrowRight');
    await waitForMode(page, 'month');
    await page.keyboard.press('ArrowLeft');
    await waitForMode(page, 'week');

    // Tab moves on with a visible focus ring.
    await page.getByTestId('agenda-previous').focus();
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(() => {
      const active = document.activeElement as HTMLElement;
      return { id: active.dataset.testid, outline: getComputedStyle(active).outlineStyle };
    });
    assert.equal(ring.id, 'agenda-next');
    assert.notEqual(ring.outline, 'none');

    await page.getByTestId(`agenda-box-c-${classId}`).focus();
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname === '/course-modal' && url.searchParams.get('id') === String(classId));
    await page.getByTestId('class-page').waitFor();
    // On the desktop layout the class page takes the whole content width, not the capped column.
    assert.equal(await page.getByTestId('shell-content').evaluate((node) => (node.firstElementChild as HTMLElement).style.maxWidth), '');
    // Escape closes the page and focus is back on the box that opened it.
    await page.keyboard.press('Escape');
    await waitForMode(page, 'week');
    await page.waitForFunction((testId) => (document.activeElement as HTMLElement | null)?.dataset.testid === testId, `agenda-box-c-${classId}`);
  });

  it('pages through days in day mode and switches to the enrolled list', async () => {
    await page.getByTestId('agenda-mode-day').click();
    await waitForMode(page, 'day');
    const list = page.getByTestId('schedule-day-list');
    assert.equal(await list.getAttribute('data-date'), parisToday());
    await page.getByTestId('agenda-next').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.getByTestId('agenda-today').waitFor();
    assert.notEqual(await list.getAttribute('data-date'), parisToday());
    await page.keyboard.press('Home');
    await page.locator(`[data-testid="schedule-day-list"][data-date="${parisToday()}"]`).waitFor();
    await page.getByTestId('day-tab-today').waitFor();
    await page.screenshot({ path: screenshotPath('schedule-agenda-day-1400') });

    await page.getByTestId('schedule-tabs-enrollments').click();
    await page.getByTestId('agenda').waitFor({ state: 'detached' });
    // The professor teaches classes: the list has rows.
    await page.getByTestId('enrolled-list').waitFor();
    // The chosen sub-tab survives the switch to the mobile layout and back.
    await page.setViewportSize({ width: 390, height: 900 });
    await page.locator('[data-layout-mode="mobile"]').waitFor();
    await page.getByTestId('enrolled-list').waitFor();
    assert.equal(await page.getByTestId('schedule-tabs-enrollments').getAttribute('aria-checked'), 'true');
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.locator('[data-layout-mode="desktop"]').waitFor();
    await page.getByTestId('enrolled-list').waitFor();
    await page.getByTestId('schedule-tabs-agenda').click();
    await waitForMode(page, 'day');
    await page.getByTestId('agenda-mode-week').click();
    await waitForMode(page, 'week');
  });

  for (const width of [767, 1000, 1400]) {
    it(`draws the week and the month without overflow at ${width} pixels`, async () => {
      await page.setViewportSize({ width, height: 900 });
      for (const mode of ['week', 'month'] as const) {
        await page.getByTestId(`agenda-mode-${mode}`).click();
        await waitForMode(page, mode);
        assert.equal(await pageOverflows(page), false, `${mode} at ${width}`);
        // Above 999 pixels the seven columns share the width; below, the grid scrolls inside itself.
        // The columns follow the grid's measured width, which settles a frame after a resize.
        await page.waitForFunction(
          ([testId, shared]) => {
            const node = document.querySelector(`[data-testid="${testId}"]`);
            return node !== null && node.scrollWidth <= node.clientWidth + 1 === shared;
          },
          [mode === 'week' ? 'week-grid' : 'month-grid', width >= 1000] as const,
          { timeout: 5_000 },
        );
        if (mode === 'week' && width < 1000) {
          // A sideways scroll settles on a column's edge (once the grid's own scroll to today has run).
          await page.locator('[data-testid="week-grid"]:not([data-today-scroll="pending"])').waitFor();
          // How wide the columns are depends on this week's classes: aim a third of a column past the first edge.
          await page.getByTestId('week-grid').evaluate((node) => {
            const column = document.querySelector<HTMLElement>('[data-testid="week-column-0"]')!.offsetWidth;
            node.scrollTo({ left: Math.round(column * 1.3) });
          });
          await page.waitForFunction(() => {
            const grid = document.querySelector<HTMLElement>('[data-testid="week-grid"]')!;
            const column = document.querySelector<HTMLElement>('[data-testid="week-column-0"]')!.offsetWidth;
            const end = grid.scrollWidth - grid.clientWidth;
            return grid.scrollLeft > 0 && (grid.scrollLeft % column === 0 || Math.abs(grid.scrollLeft - end) <= 1);
          });
        }
        await page.screenshot({ path: screenshotPath(`schedule-agenda-${mode}-${width}`) });
        if (mode === 'week' && width < 1000) {
          // Pulling the grid past its start by more than 90 pixels and letting go shows the previous week.
          const thisWeek = await title(page);
          await page.getByTestId('week-grid').evaluate((node) => node.scrollTo({ left: 0, behavior: 'instant' }));
          await page.waitForFunction(() => document.querySelector<HTMLElement>('[data-testid="week-grid"]')!.scrollLeft === 0);
          const touch = (type: string, x: number) =>
            page.getByTestId('week-grid').evaluate(
              (node, [kind, clientX]) => {
                const point = new Touch({ identifier: 1, target: node, clientX: clientX as number, clientY: 400 });
                const touches = kind === 'touchend' ? [] : [point];
                node.dispatchEvent(new TouchEvent(kind as string, { bubbles: true, touches, changedTouches: [point] }));
              },
              [type, x] as const,
            );
          await touch('touchstart', 200);
          await touch('touchmove', 280);
          assert.equal(await page.getByTestId('week-pull').textContent(), 'Prev. week');
          await touch('touchmove', 300);
          assert.equal(await page.getByTestId('week-pull').textContent(), 'Release');
          await touch('touchend', 300);
          await page.getByTestId('agenda-today').waitFor();
          assert.notEqual(await title(page), thisWeek);
          await page.getByTestId('agenda-today').click();
          await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
        }
      }
    });
  }

  it('keeps the agenda inside the academy gate', async () => {
    await page.getByTestId('academy-home-name').waitFor();
    assert.equal(await agenda(page).count(), 1);
  });
});
