// The demo academy's awkward timetable cases as a student sees them in the
// agenda: a two-day competition, a class that runs past midnight, classes that
// overlap, a canceled and a moved class. Where each one belongs is worked out
// from the service's own records in the academy's zone (the zone the agenda
// draws in), so the checks hold whatever zone the machine runs in and
// whatever weekday the demo data was seeded on.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { clientRoot, screenshotPath } from './support/paths';
import { serviceSignIn } from './support/serviceApi';

interface ClassRecord {
  id: number;
  title: string;
  status: string;
  original_date: string | null;
  start_time: string | null;
  actual_date: string | null;
  duration_min: number | null;
  recurrence_rule_id: number | null;
}

interface CompetitionRecord {
  id: number;
  name: string;
  date: string;
  endDate?: string | null;
}

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const DAY_MS = 86_400_000;
/** Sub-pixel rounding of laid-out boxes. */
const SLACK = 1.5;

/** A catalogue text as the page shows it: the browser runs in English (support/chromium.ts). */
function catalogueText(namespace: string, path: string): string {
  const catalogue = JSON.parse(readFileSync(join(clientRoot, 'i18n', 'en', `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
  assert.equal(typeof text, 'string', `${namespace}:${path}`);
  return text as string;
}

// Calendar arithmetic on "yyyy-MM-dd" days, and instants read in a zone.
const dayMs = (day: string) => Date.parse(`${day}T00:00:00Z`);
const addDays = (day: string, days: number) => new Date(dayMs(day) + days * DAY_MS).toISOString().slice(0, 10);
/** Monday 0 … Sunday 6. */
const weekdayIndex = (day: string) => (new Date(dayMs(day)).getUTCDay() + 6) % 7;
const mondayOf = (day: string) => addDays(day, -weekdayIndex(day));
const weeksBetween = (from: string, to: string) => Math.round((dayMs(mondayOf(to)) - dayMs(mondayOf(from))) / (7 * DAY_MS));
const monthsBetween = (from: string, to: string) => (Number(to.slice(0, 4)) - Number(from.slice(0, 4))) * 12 + Number(to.slice(5, 7)) - Number(from.slice(5, 7));

function localDay(instant: number, zone: string): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(instant);
}

/** Wall-clock hours of an instant in the zone: 23.5 for 23:30. */
function localHours(instant: number, zone: string): number {
  const parts = new Intl.DateTimeFormat('en-GB', { timeZone: zone, hourCycle: 'h23', hour: '2-digit', minute: '2-digit' }).formatToParts(instant);
  const part = (type: string) => Number(parts.find((entry) => entry.type === type)?.value);
  return part('hour') + part('minute') / 60;
}

/** When a class takes place: a moved class at its new date, any other at its scheduled one. */
const scheduledStart = (record: ClassRecord) => Date.parse(record.original_date ?? record.start_time ?? '');
const startOf = (record: ClassRecord) => (record.status === 'moved' && record.actual_date ? Date.parse(record.actual_date) : scheduledStart(record));
const endOf = (record: ClassRecord) => startOf(record) + (record.duration_min ?? 60) * 60_000;

const horizontallyInside = (inner: Rect, outer: Rect) => inner.x >= outer.x - SLACK && inner.x + inner.width <= outer.x + outer.width + SLACK;
const overlapOf = (a0: number, a1: number, b0: number, b1: number) => Math.min(a1, b1) - Math.max(a0, b0);

const agendaTitle = async (page: Page) => (await page.getByTestId('agenda-title').textContent()) ?? '';

interface GridShot {
  rect: (testId: string) => Rect;
  /** The hour the grid starts at, an hour's height, and where a wall-clock time (23.5 for 23:30) lies. */
  scale: { first: number; height: number; top: (hours: number) => number };
}

/**
 * Where the week grid drew the given elements and its hour lines, read in one
 * go once they are drawn and the grid's own scroll to the current hour is done,
 * so that no scroll falls between two readings.
 */
async function gridShot(page: Page, testIds: readonly string[]): Promise<GridShot> {
  for (const testId of testIds) await page.getByTestId(testId).first().waitFor();
  await page.locator('[data-testid="week-grid"]:not([data-today-scroll="pending"])').waitFor();
  // Inline on purpose: helpers named inside the page function would not exist in the page.
  const shot = await page.evaluate((ids) => ({
    hours: Array.from(document.querySelectorAll('[data-testid="week-grid"] .week-grid__hour'), (node) => ({
      text: node.textContent ?? '',
      y: node.getBoundingClientRect().y,
      height: node.getBoundingClientRect().height,
    })),
    rects: Object.fromEntries(ids.map((id) => [id, document.querySelector(`[data-testid="${id}"]`)!.getBoundingClientRect().toJSON() as Rect])),
  }), testIds);
  const labels = shot.hours;
  assert.ok(labels.length > 0, 'the grid has hour lines');
  const first = Number(labels[0]!.text.slice(0, 2));
  const height = labels[0]!.height;
  // Each label reads its own hour, one hour apart.
  labels.forEach((label, index) => assert.equal(label.text, `${String(first + index).padStart(2, '0')}:00`));
  return {
    rect: (testId) => {
      const rect = shot.rects[testId];
      assert.ok(rect, testId);
      return rect;
    },
    scale: { first, height, top: (hours) => labels[0]!.y + (hours - first) * height },
  };
}

describe('the demo timetable in the agenda', () => {
  let env: AppEnvironment;
  let page: Page;
  let zone: string;
  let classes: ClassRecord[];
  let competition: CompetitionRecord;

  const today = () => localDay(Date.now(), zone);

  /** The week grid of the week holding `day`, reached with the period arrows from this week. */
  async function showWeekOf(day: string): Promise<void> {
    if ((await page.getByTestId('agenda-today').count()) > 0) {
      await page.getByTestId('agenda-today').click();
      await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    }
    const steps = weeksBetween(today(), day);
    for (let step = 0; step < Math.abs(steps); step += 1) {
      const before = await agendaTitle(page);
      await page.getByTestId(steps > 0 ? 'agenda-next' : 'agenda-previous').click();
      await page.waitForFunction((shown) => document.querySelector('[data-testid="agenda-title"]')?.textContent !== shown, before);
    }
    // The title names that week's Monday and Sunday.
    const monday = mondayOf(day);
    assert.match(await agendaTitle(page), new RegExp(`^${Number(monday.slice(8))}\\b.* - ${Number(addDays(monday, 6).slice(8))}\\b`));
  }

  async function showMonthOf(day: string): Promise<void> {
    if ((await page.getByTestId('agenda-today').count()) > 0) {
      await page.getByTestId('agenda-today').click();
      await page.getByTestId('agenda-today').waitFor({ state: 'detached' });
    }
    const steps = monthsBetween(today(), day);
    for (let step = 0; step < Math.abs(steps); step += 1) {
      const before = await agendaTitle(page);
      await page.getByTestId(steps > 0 ? 'agenda-next' : 'agenda-previous').click();
      await page.waitForFunction((shown) => document.querySelector('[data-testid="agenda-title"]')?.textContent !== shown, before);
    }
    await page.getByTestId(`month-cell-${day}`).waitFor();
  }

  const columnId = (day: string) => `week-column-${weekdayIndex(day)}`;
  const column = (day: string) => page.getByTestId(columnId(day));
  const box = (key: string) => page.getByTestId('week-grid').getByTestId(`agenda-box-${key}`);

  before(async () => {
    env = await startAppEnvironment();
    const owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    const academies = await owner.call<{ id: number; name: string; time_zone: string }[]>('GET', '/api/academies');
    const academy = academies.data.find((entry) => entry.name === 'Veltra Demo Academy');
    assert.ok(academy);
    zone = academy.time_zone;
    const from = new Date(Date.now() - 2 * DAY_MS).toISOString();
    const to = new Date(Date.now() + 21 * DAY_MS).toISOString();
    const listed = await owner.call<ClassRecord[]>('GET', `/api/academies/${academy.id}/classes?per_page=500&start_date=${from}&end_date=${to}`);
    assert.equal(listed.status, 200);
    classes = listed.data;
    const competitions = await owner.call<CompetitionRecord[]>('GET', `/api/academies/${academy.id}/competitions`);
    const spanning = competitions.data.filter((entry) => entry.endDate && localDay(Date.parse(entry.endDate), zone) > localDay(Date.parse(entry.date), zone));
    assert.equal(spanning.length, 1, 'the demo academy has one competition over several days');
    competition = spanning[0]!;

    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.student1);
    // A student's agenda opens on the day list; the week is one press away.
    await page.getByTestId('agenda-mode-week').click();
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
  });
  after(async () => {
    await env?.close();
  });

  it('shows the two-day competition in the band over both of its days, and nowhere else', async () => {
    const first = localDay(Date.parse(competition.date), zone);
    const last = localDay(Date.parse(competition.endDate!), zone);
    assert.equal(weeksBetween(first, last), 0, 'the demo competition lies within one week');
    await showWeekOf(first);
    const chips = page.getByTestId('competition-band').getByTestId(`competition-${competition.id}`);
    await chips.first().waitFor();
    const covered: string[] = [];
    for (let day = first; day <= last; day = addDays(day, 1)) covered.push(day);
    assert.equal(await chips.count(), covered.length);
    const chipRects = await chips.evaluateAll((nodes) => nodes.map((node) => node.getBoundingClientRect().toJSON() as Rect));
    const shot = await gridShot(page, covered.map(columnId));
    for (const [index, day] of covered.entries()) {
      assert.equal((await chips.nth(index).textContent())?.trim(), competition.name);
      assert.ok(horizontallyInside(chipRects[index]!, shot.rect(columnId(day))), `chip ${index} over the column of ${day}`);
    }
    // A competition is not a class: none of the day columns draws it as a box.
    assert.equal(await page.getByTestId('week-grid').locator('[data-testid^="week-column-"]').getByText(competition.name).count(), 0);
    await page.screenshot({ path: screenshotPath('schedule-demo-competition-week') });
  });

  it('draws the late class to midnight on its day and continues it from 00:00 on the next', async () => {
    const late = classes.filter((record) => record.status !== 'canceled' && localDay(startOf(record), zone) !== localDay(endOf(record) - 1, zone));
    assert.equal(late.length, 1, 'one demo class runs past midnight');
    const record = late[0]!;
    const day = localDay(startOf(record), zone);
    await showWeekOf(day);
    const firstPart = box(`c-${record.id}`);
    const continuation = box(`c-${record.id}-next`);
    const carried = weekdayIndex(day) < 6;
    const shot = await gridShot(page, [`agenda-box-c-${record.id}`, columnId(day), ...(carried ? [`agenda-box-c-${record.id}-next`, columnId(addDays(day, 1))] : [])]);
    const scale = shot.scale;
    const part = shot.rect(`agenda-box-c-${record.id}`);
    const ownColumn = shot.rect(columnId(day));
    assert.ok(horizontallyInside(part, ownColumn), 'under its own day');
    assert.ok(Math.abs(part.y - scale.top(localHours(startOf(record), zone))) <= SLACK, 'from its start time');
    // It runs to the end of the day, which is the grid's bottom.
    assert.ok(Math.abs(part.y + part.height - (ownColumn.y + ownColumn.height)) <= SLACK, 'to midnight');
    assert.ok(Math.abs(ownColumn.y + ownColumn.height - scale.top(24)) <= SLACK, 'the grid ends at 24:00');

    if (!carried) {
      // The next day is in another week: nothing is carried over.
      assert.equal(await continuation.count(), 0);
      return;
    }
    assert.equal(scale.first, 0, 'a continuation opens the grid at 00:00');
    const next = shot.rect(`agenda-box-c-${record.id}-next`);
    const nextColumn = shot.rect(columnId(addDays(day, 1)));
    assert.ok(horizontallyInside(next, nextColumn), 'under the next day');
    assert.ok(Math.abs(next.y - nextColumn.y) <= SLACK, 'from the top of the next day');
    assert.ok(Math.abs(next.y + next.height - scale.top(localHours(endOf(record), zone))) <= SLACK, 'until the real end');
    assert.match((await continuation.textContent()) ?? '', /↓/);
    assert.equal(await continuation.getAttribute('data-kind'), await firstPart.getAttribute('data-kind'));
  });

  it('sets three overlapping classes side by side, with no two boxes of their day overlapping', async () => {
    // The day holding three stored classes that all overlap one another.
    const byDay = new Map<string, ClassRecord[]>();
    for (const record of classes.filter((entry) => entry.status !== 'canceled')) {
      const day = localDay(startOf(record), zone);
      byDay.set(day, [...(byDay.get(day) ?? []), record]);
    }
    const overlaps = (a: ClassRecord, b: ClassRecord) => startOf(a) < endOf(b) && startOf(b) < endOf(a);
    let trio: ClassRecord[] | undefined;
    for (const records of byDay.values()) {
      const mutual = records.filter((record) => records.filter((other) => other !== record && overlaps(record, other)).length >= 2);
      if (mutual.length >= 3 && mutual.every((a) => mutual.every((b) => a === b || overlaps(a, b)))) trio = mutual;
    }
    assert.ok(trio && trio.length === 3, 'the demo data has three classes that overlap one another');
    const day = localDay(startOf(trio[0]!), zone);
    await showWeekOf(day);
    const shot = await gridShot(page, [columnId(day), ...trio.map((record) => `agenda-box-c-${record.id}`)]);
    const scale = shot.scale;
    const dayColumn = shot.rect(columnId(day));
    const rects = trio.map((record) => shot.rect(`agenda-box-c-${record.id}`));
    rects.forEach((rect, index) => {
      const record = trio[index]!;
      assert.ok(horizontallyInside(rect, dayColumn), `${record.title} under its day`);
      assert.ok(Math.abs(rect.y - scale.top(localHours(startOf(record), zone))) <= SLACK, `${record.title} at its start`);
      assert.ok(Math.abs(rect.height - ((endOf(record) - startOf(record)) / 3_600_000) * scale.height) <= SLACK, `${record.title} as long as it lasts`);
      // Side by side: each takes an equal share of the column, at most a third of it.
      assert.ok(Math.abs(rect.width - rects[0]!.width) <= SLACK, 'equal shares');
      assert.ok(rect.width <= dayColumn.width / 3, `${record.title} shares the column`);
    });
    for (let a = 0; a < rects.length; a += 1) {
      for (let b = a + 1; b < rects.length; b += 1) {
        const [ra, rb] = [rects[a]!, rects[b]!];
        assert.ok(overlapOf(ra.y, ra.y + ra.height, rb.y, rb.y + rb.height) > 0, 'their times overlap');
        assert.ok(overlapOf(ra.x, ra.x + ra.width, rb.x, rb.x + rb.width) <= SLACK, `${trio[a]!.title} and ${trio[b]!.title} side by side`);
      }
    }
    // Whatever else the day holds (a rule's class may join the group), no box covers another.
    await box(`c-${trio[0]!.id}`).scrollIntoViewIfNeeded();
    const all = await column(day)
      .locator('.agenda-box')
      .evaluateAll((nodes) => nodes.map((node) => ({ id: (node as HTMLElement).dataset.testid ?? '', rect: node.getBoundingClientRect().toJSON() as Rect })));
    assert.ok(all.length >= 3);
    for (let a = 0; a < all.length; a += 1) {
      for (let b = a + 1; b < all.length; b += 1) {
        const [ra, rb] = [all[a]!.rect, all[b]!.rect];
        const area = Math.max(0, overlapOf(ra.x, ra.x + ra.width, rb.x, rb.x + rb.width)) * Math.max(0, overlapOf(ra.y, ra.y + ra.height, rb.y, rb.y + rb.height));
        assert.ok(area <= SLACK * SLACK, `${all[a]!.id} and ${all[b]!.id} do not overlap`);
      }
    }
    await page.screenshot({ path: screenshotPath('schedule-demo-overlaps-week') });
  });

  it('draws the canceled class as canceled, and the moved class at its new time only', async () => {
    const canceled = classes.filter((record) => record.status === 'canceled');
    assert.equal(canceled.length, 1, 'one demo class is canceled');
    const canceledDay = localDay(startOf(canceled[0]!), zone);
    await showWeekOf(canceledDay);
    const canceledBox = box(`c-${canceled[0]!.id}`);
    await canceledBox.waitFor();
    assert.equal(await canceledBox.getAttribute('data-kind'), 'canceled');
    await canceledBox.getByText(catalogueText('common', 'timeline.canceled'), { exact: true }).waitFor();
    const canceledShot = await gridShot(page, [`agenda-box-c-${canceled[0]!.id}`, columnId(canceledDay)]);
    assert.ok(horizontallyInside(canceledShot.rect(`agenda-box-c-${canceled[0]!.id}`), canceledShot.rect(columnId(canceledDay))));
    // The rule's other classes of the week still take place.
    for (const sibling of classes.filter((record) => record.recurrence_rule_id === canceled[0]!.recurrence_rule_id && record.id !== canceled[0]!.id)) {
      if (weeksBetween(canceledDay, localDay(startOf(sibling), zone)) !== 0) continue;
      assert.notEqual(await box(`c-${sibling.id}`).getAttribute('data-kind'), 'canceled', `class ${sibling.id}`);
    }

    const moved = classes.filter((record) => record.status === 'moved');
    assert.equal(moved.length, 1, 'one demo class is moved');
    const record = moved[0]!;
    const newStart = startOf(record);
    const oldStart = scheduledStart(record);
    assert.notEqual(newStart, oldStart);
    const movedDay = localDay(newStart, zone);
    await showWeekOf(movedDay);
    const shot = await gridShot(page, [`agenda-box-c-${record.id}`, columnId(movedDay)]);
    const rect = shot.rect(`agenda-box-c-${record.id}`);
    assert.ok(horizontallyInside(rect, shot.rect(columnId(movedDay))), 'under the day it moved to');
    assert.ok(Math.abs(rect.y - shot.scale.top(localHours(newStart, zone))) <= SLACK, 'at its new time');
    // Drawn once: the rule does not bring the class back at its old time.
    assert.equal(await column(movedDay).getByText(record.title, { exact: true }).count(), 1);
    if (localDay(oldStart, zone) !== movedDay && weeksBetween(movedDay, localDay(oldStart, zone)) === 0) {
      assert.equal(await column(localDay(oldStart, zone)).getByText(record.title, { exact: true }).count(), 0);
    }
  });

  it('lists the same cases in the month: the competition on both days, the late class once, the canceled and moved classes on their days', async () => {
    await page.getByTestId('agenda-mode-month').click();
    await page.locator('[data-testid="agenda"][data-mode="month"]').waitFor();

    const first = localDay(Date.parse(competition.date), zone);
    const last = localDay(Date.parse(competition.endDate!), zone);
    await showMonthOf(first);
    for (let day = first; day <= last; day = addDays(day, 1)) {
      await page.getByTestId(`month-cell-${day}`).getByTestId(`competition-${competition.id}`).waitFor();
    }
    for (const outside of [addDays(first, -1), addDays(last, 1)]) {
      assert.equal(await page.getByTestId(`month-cell-${outside}`).getByTestId(`competition-${competition.id}`).count(), 0, outside);
    }

    const cases = [
      ...classes.filter((record) => localDay(startOf(record), zone) !== localDay(endOf(record) - 1, zone)),
      ...classes.filter((record) => record.status === 'canceled' || record.status === 'moved'),
    ];
    for (const record of cases) {
      const day = localDay(startOf(record), zone);
      await showMonthOf(day);
      const line = page.getByTestId(`month-cell-${day}`).getByTestId(`month-line-c-${record.id}`);
      await line.waitFor();
      // Each class is one line, under the day it starts: no continuation in the month.
      assert.equal(await page.getByTestId('month-grid').locator(`[data-testid^="month-line-c-${record.id}"]`).count(), 1, record.title);
      const canceledDots = await line.locator('.month-grid__dot--canceled').count();
      assert.equal(canceledDots, record.status === 'canceled' ? 1 : 0, `${record.title} dot`);
    }
    await page.screenshot({ path: screenshotPath('schedule-demo-month') });
  });

  it('shows the moved and the canceled class in the day list under their days, with their status', async () => {
    await page.getByTestId('agenda-mode-day').click();
    await page.locator(`[data-testid="schedule-day-list"][data-date="${today()}"]`).waitFor();
    const cases = classes
      .filter((record) => record.status === 'canceled' || record.status === 'moved')
      .map((record) => ({ record, day: localDay(startOf(record), zone) }))
      .sort((a, b) => a.day.localeCompare(b.day));
    let shown = today();
    for (const { record, day } of cases) {
      assert.ok(day >= shown, 'the demo cases lie ahead');
      while (shown < day) {
        await page.getByTestId('agenda-next').click();
        shown = addDays(shown, 1);
        await page.locator(`[data-testid="schedule-day-list"][data-date="${shown}"]`).waitFor();
      }
      const row = page.getByTestId('schedule-day-list').getByTestId('class-item').filter({ hasText: record.title });
      const pill = catalogueText('classes', `classItem.status.${record.status}`);
      const rowWithPill = row.filter({ has: page.getByText(pill, { exact: true }) });
      await rowWithPill.waitFor();
      assert.equal(await rowWithPill.count(), 1, `${record.title} ${record.status}`);
      assert.equal(await rowWithPill.getByTestId('class-item-enroll').count(), 0);
    }
  });
});
