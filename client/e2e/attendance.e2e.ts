import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { BrowserContext, Page } from 'playwright-core';
import { DEMO_ACCOUNTS, DEMO_PASSWORD, markDocument, signIn, submitLogin } from './support/accounts';
import { launchChromium, type Chromium } from './support/chromium';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { COMPILED_API_BASE_URL, clientRoot, screenshotPath } from './support/paths';
import { serviceSignIn, type ServiceSession } from './support/serviceApi';

const ZONE = 'Europe/Paris';
const TITLE = 'Attendance e2e open mat';

interface AttendanceRecord {
  student_id: number;
  status: string;
}

interface TokenState {
  has_active_token: boolean;
  token: { token: string; qr_url: string; usage_count: number } | null;
}

/** A catalogue text as the page shows it: the browser runs in English. */
function catalogueText(namespace: string, path: string): string {
  const catalogue = JSON.parse(readFileSync(join(clientRoot, 'i18n', 'en', `${namespace}.json`), 'utf8')) as Record<string, unknown>;
  const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
  assert.equal(typeof text, 'string', `${namespace}:${path}`);
  return text as string;
}

/** Paris wall-clock day and time of an instant: ["yyyy-MM-dd", "HH:mm"]. */
function parisWallClock(at: number): [string, string] {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone: ZONE,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(new Date(at));
  const part = (type: string) => parts.find((entry) => entry.type === type)?.value ?? '';
  return [`${part('year')}-${part('month')}-${part('day')}`, `${part('hour')}:${part('minute')}`];
}

/**
 * The client is built against the default service address: its HTTP calls are
 * routed by the environment; its WebSocket is pointed at the test service here.
 */
async function sendSocketsTo(context: BrowserContext, serviceUrl: string): Promise<void> {
  const from = COMPILED_API_BASE_URL.replace(/^http/, 'ws');
  const to = serviceUrl.replace(/^http/, 'ws');
  // Passed as text: a compiled function could call helpers the page does not have.
  await context.addInitScript(`(() => {
    const source = ${JSON.stringify(from)};
    const target = ${JSON.stringify(to)};
    const Original = window.WebSocket;
    window.WebSocket = class extends Original {
      constructor(url, protocols) {
        const text = String(url);
        super(text.startsWith(source) ? target + text.slice(source.length) : text, protocols);
      }
    };
  })();`);
}

/** Answers the front dialog with the named button. */
async function answer(page: Page, text: string, button: string): Promise<void> {
  const dialog = page.getByRole('alertdialog');
  await dialog.getByText(text).waitFor();
  await dialog.getByRole('button', { name: button, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('attendance of a class starting soon', () => {
  let env: AppEnvironment;
  let studentBrowser: Chromium | undefined;
  let page: Page;
  let owner: ServiceSession;
  let professor: ServiceSession;
  let classId: number;
  const studentIds: number[] = [];

  before(async () => {
    env = await startAppEnvironment();
    await sendSocketsTo(env.browser.context, env.service.url);
    owner = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.owner);
    professor = await serviceSignIn(env.service.url, DEMO_ACCOUNTS.professor);
    const academies = await owner.call<{ id: number; name: string }[]>('GET', '/api/academies');
    const academyId = academies.data.find((academy) => academy.name === 'Veltra Demo Academy')?.id ?? 0;
    assert.ok(academyId > 0);
    const professorId = (await professor.call<{ id: number }>('GET', '/api/users/me')).data.id;

    // A class starting in 20 to 25 minutes: attendance is open, the check-in window too.
    const startAt = Math.ceil((Date.now() + 20 * 60_000) / 300_000) * 300_000;
    const [day, time] = parisWallClock(startAt);
    const rule = await owner.call<{ id: number }>('POST', `/api/academies/${academyId}/recurrence-rules`, {
      title: TITLE,
      description: '',
      frequency: 'weekly',
      interval: 1,
      start_date: `${day}T${time}:00`,
      count: 1,
      duration_min: 60,
      max_capacity: null,
      professor_id: professorId,
      address_id: null,
      required_materials: [],
      difficulty: null,
      need_subscription: false,
      sport_id: null,
    });
    assert.equal(rule.status, 201, JSON.stringify(rule));
    const stored = await owner.call<{ id: number }>('PUT', `/api/academies/${academyId}/recurrence-rules/${rule.data.id}/classes`, {
      class_date: `${day}T${time}:00`,
    });
    assert.ok(stored.status === 200 || stored.status === 201, JSON.stringify(stored));
    classId = stored.data.id;
    for (const student of [DEMO_ACCOUNTS.student1, DEMO_ACCOUNTS.student2]) {
      const session = await serviceSignIn(env.service.url, student);
      studentIds.push((await session.call<{ id: number }>('GET', '/api/users/me')).data.id);
      const joined = await session.call('POST', `/api/classes/${classId}/join`);
      assert.ok(joined.status >= 200 && joined.status < 300, `${student} joins: ${joined.status}`);
    }

    page = await env.newPage({ path: '/login', width: 1400, height: 900 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: ZONE });
    await signIn(page, DEMO_ACCOUNTS.professor);
  });
  after(async () => {
    await studentBrowser?.close();
    await env?.close();
  });

  it('the professor marks everybody present, then one absent, and saves once', async () => {
    // From the schedule's week grid to the class page.
    const agenda = page.getByTestId('agenda');
    await agenda.waitFor();
    if ((await agenda.getAttribute('data-mode')) !== 'week') await page.getByTestId('agenda-mode-week').click();
    await page.locator('[data-testid="agenda"][data-mode="week"]').waitFor();
    await page.getByTestId('week-grid').getByRole('button', { name: new RegExp(TITLE) }).click();
    await page.locator(`[data-testid="class-page"][data-class-id="${classId}"]`).waitFor();

    await page.getByTestId('class-page-attendance').click();
    await page.waitForURL((url) => url.pathname === '/attendance-modal');
    const sheet = page.getByTestId('attendance-sheet');
    await sheet.waitFor();
    const count = async (name: string) => Number((await page.getByTestId(`attendance-count-${name}`).locator('strong').textContent()) ?? 'NaN');
    assert.deepEqual([await count('present'), await count('absent'), await count('total')], [0, 0, 2]);
    assert.equal(await page.getByTestId('attendance-save').isDisabled(), true);

    await page.getByTestId('attendance-all-present').click();
    await answer(page, catalogueText('classes', 'attendanceModal.alerts.markAllMessage'), catalogueText('classes', 'attendanceModal.buttons.confirm'));
    await page.locator('[data-testid="attendance-student"][data-status="attended"]').nth(1).waitFor();
    const second = page.locator(`[data-testid="attendance-student"][data-student-id="${studentIds[1]}"]`);
    await second.getByTestId('attendance-absent').click();
    await page.locator(`[data-testid="attendance-student"][data-student-id="${studentIds[1]}"][data-status="absent"]`).waitFor();
    assert.deepEqual([await count('present'), await count('absent'), await count('total')], [1, 1, 2]);
    await page.screenshot({ path: screenshotPath('attendance-sheet') });

    const saved = page.waitForRequest((request) => request.method() === 'POST' && request.url().includes(`/api/classes/${classId}/attendance/bulk`));
    await page.getByTestId('attendance-save').click();
    assert.deepEqual(JSON.parse((await saved).postData() ?? 'null'), {
      attendance: [
        { studentId: studentIds[0], status: 'attended' },
        { studentId: studentIds[1], status: 'absent' },
      ],
    });
    // The sheet closes by itself, back on the class page.
    await page.waitForURL((url) => url.pathname === '/course-modal');
    const records = await professor.call<AttendanceRecord[]>('GET', `/api/classes/${classId}/attendance`);
    assert.deepEqual(
      records.data.map((record) => [record.student_id, record.status]),
      [
        [studentIds[0], 'attended'],
        [studentIds[1], 'absent'],
      ],
    );
  });

  it('the professor shows a check-in code; a student opens its link, signs in, and the scan count follows live', async () => {
    await page.locator(`[data-testid="class-page"][data-class-id="${classId}"]`).waitFor();
    await page.getByTestId('class-page-qr').click();
    await page.waitForURL((url) => url.pathname === '/qr-attendance-display');
    await page.getByTestId('qr-display-empty').waitFor();
    await page.getByTestId('qr-duration-20').click();
    await page.getByTestId('qr-generate').click();
    const active = page.getByTestId('qr-display-active');
    await active.waitFor();

    const state = await professor.call<TokenState>('GET', `/api/classes/${classId}/attendance/qr-token`);
    assert.equal(state.data.has_active_token, true);
    const code = page.getByTestId('qr-display-code');
    await code.waitFor();
    assert.equal(await code.getAttribute('data-qr-value'), state.data.token?.qr_url);
    assert.equal(await active.getAttribute('data-token'), state.data.token?.token);
    assert.match((await code.getAttribute('src')) ?? '', /^data:image\/png;base64,/);
    // 20 minutes chosen: the countdown starts just under 20:00.
    await page.waitForFunction(() => /^(19:[0-5]\d|20:00)$/.test(document.querySelector('[data-testid="qr-time-left"]')?.textContent ?? ''));
    assert.equal((await page.getByTestId('qr-scan-count').textContent())?.trim(), '0');

    // The second student, in a browser of their own, opens the link signed out.
    studentBrowser = await launchChromium();
    const serviceUrl = env.service.url;
    await studentBrowser.context.route(`${COMPILED_API_BASE_URL}/**`, (route) =>
      route.continue({ url: serviceUrl + route.request().url().slice(COMPILED_API_BASE_URL.length) }),
    );
    const link = new URL(state.data.token?.qr_url ?? '');
    const student = await studentBrowser.context.newPage();
    let checkIns = 0;
    student.on('request', (request) => {
      if (request.method() === 'POST' && request.url().includes('/api/classes/attendance/validate')) checkIns += 1;
    });
    await student.goto(env.client.url + link.pathname + link.search);
    await student.waitForURL((url) => url.pathname === '/login');
    await student.locator('input[name="email"]').waitFor();
    await markDocument(student);
    await submitLogin(student, DEMO_ACCOUNTS.student2, DEMO_PASSWORD);
    // Signing in resumes the link and checks in once.
    await student.locator('[data-testid="validate-attendance"][data-state="success"]').waitFor({ timeout: 15_000 });
    assert.equal(new URL(student.url()).pathname, '/validate-attendance');
    assert.equal(await student.getByText(catalogueText('classes', 'qrAttendance.validate.successHeadline')).count(), 1);
    await student.screenshot({ path: screenshotPath('attendance-checked-in') });
    // The page closes by itself after two seconds, having checked in once.
    await student.waitForURL((url) => url.pathname === '/', { timeout: 5000 });
    assert.equal(checkIns, 1);

    // The professor's display counts the scan without a reload.
    await page.waitForFunction(() => document.querySelector('[data-testid="qr-scan-count"]')?.textContent?.trim() === '1', undefined, { timeout: 10_000 });
    await page.screenshot({ path: screenshotPath('attendance-qr-display') });
    const records = await professor.call<AttendanceRecord[]>('GET', `/api/classes/${classId}/attendance`);
    assert.equal(records.data.find((record) => record.student_id === studentIds[1])?.status, 'attended');
    const after = await professor.call<TokenState>('GET', `/api/classes/${classId}/attendance/qr-token`);
    assert.equal(after.data.token?.usage_count, 1);

    // Closing with an active code asks; deactivating closes and leaves no active code.
    await page.getByTestId('qr-display-close').click();
    await answer(
      page,
      catalogueText('classes', 'qrAttendance.display.alerts.closeMessage'),
      catalogueText('classes', 'qrAttendance.display.alerts.deactivateAndClose'),
    );
    await page.waitForURL((url) => url.pathname === '/course-modal');
    const closed = await professor.call<TokenState>('GET', `/api/classes/${classId}/attendance/qr-token`);
    assert.equal(closed.data.has_active_token, false);
  });
});
