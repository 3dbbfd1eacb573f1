// Times the schedule views in Debian's chromium against the demo service.
// One switch = a click (dispatched in the page) to the next painted frame: the
// click's time to the first requestAnimationFrame callback after it, plus the
// frame's end (a zero-delay message after that callback). Long tasks come from
// PerformanceObserver (it reports tasks of 50 ms and more); the main thread's
// busy time from DevTools' task total (steadier than wall time on a shared
// machine). The reference page draws the same boxes with plain DOM calls, for
// the browser's own floor.
import type { CDPSession, Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from '../../client/e2e/support/accounts';
import { startAppEnvironment } from '../../client/e2e/support/environment';

const SWITCHES = Number(process.env.SWITCHES ?? 40);

interface Sample {
  paint: number;
  longest: number;
  /** Main-thread task time from the click to 50 ms after the frame (ms). */
  cpu: number;
}

/** DevTools sessions by page: the renderer's running total of main-thread task time. */
const sessions = new WeakMap<Page, CDPSession>();

async function taskTotal(page: Page): Promise<number> {
  let session = sessions.get(page);
  if (!session) {
    session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    sessions.set(page, session);
  }
  const { metrics } = await session.send('Performance.getMetrics');
  return (metrics.find((metric) => metric.name === 'TaskDuration')?.value ?? NaN) * 1000;
}

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
}

function row(name: string, samples: Sample[]): string {
  const paint = samples.map((sample) => sample.paint);
  const longest = samples.map((sample) => sample.longest);
  const cpu = samples.map((sample) => sample.cpu);
  const f = (value: number) => value.toFixed(1);
  return `| ${name} | ${samples.length} | ${f(quantile(paint, 0.5))} | ${f(quantile(paint, 0.95))} | ${f(Math.max(...longest))} | ${f(quantile(cpu, 0.5))} | ${f(quantile(cpu, 0.95))} |`;
}

/** Installs the page's timing helpers: a long-task log and `__switch(selector)`. */
async function instrument(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __long: number[]; __switch: (selector: string) => Promise<Omit<Sample, 'cpu'>> };
    w.__long = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) w.__long.push(entry.duration);
    }).observe({ type: 'longtask', buffered: false });
    w.__switch = (selector: string) =>
      new Promise((resolve) => {
        const target = document.querySelector<HTMLElement>(selector);
        if (!target) throw new Error(`no ${selector}`);
        w.__long = [];
        const start = performance.now();
        target.click();
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve({ paint: performance.now() - start, longest: Math.max(0, ...w.__long) });
          channel.port2.postMessage(null);
        });
      });
  });
}

async function switchOnce(page: Page, selector: string, ready: string): Promise<Sample> {
  const before = await taskTotal(page);
  const sample = await page.evaluate((s) => (window as unknown as { __switch: (x: string) => Promise<Omit<Sample, 'cpu'>> }).__switch(s), selector);
  await page.locator(ready).first().waitFor();
  // Long tasks are reported after they end: give the observer a frame.
  await page.waitForTimeout(50);
  const late = await page.evaluate(() => Math.max(0, ...(window as unknown as { __long: number[] }).__long));
  const cpu = (await taskTotal(page)) - before;
  return { paint: sample.paint, longest: Math.max(sample.longest, late), cpu };
}

/** The week's box count once the grid has drawn them all (boxes out of view follow while the page idles). */
async function settledBoxCount(page: Page): Promise<number> {
  const count = () => page.locator('[data-testid^="agenda-box-"]').count();
  let last = await count();
  for (let stable = 0; stable < 3; ) {
    await page.waitForTimeout(200);
    const now = await count();
    stable = now === last ? stable + 1 : 0;
    last = now;
  }
  return last;
}

/** Warm switches between week and month, and next/previous week, once every period is cached. */
async function warmSwitches(page: Page): Promise<{ modes: Sample[]; weeks: Sample[] }> {
  const week = '[data-testid="agenda-mode-week"]';
  const month = '[data-testid="agenda-mode-month"]';
  const weekReady = '[data-testid="agenda"][data-mode="week"] [data-testid="week-grid"]';
  const monthReady = '[data-testid="agenda"][data-mode="month"] [data-testid="month-grid"]';
  // Warm the cache: both modes, this week and the next.
  await switchOnce(page, month, monthReady);
  await switchOnce(page, week, weekReady);
  await switchOnce(page, '[data-testid="agenda-next"]', '[data-testid="agenda-today"]');
  await switchOnce(page, '[data-testid="agenda-previous"]', weekReady);
  await page.waitForLoadState('networkidle');
  const modes: Sample[] = [];
  const weeks: Sample[] = [];
  for (let i = 0; i < SWITCHES; i += 1) {
    modes.push(await switchOnce(page, month, monthReady));
    modes.push(await switchOnce(page, week, weekReady));
    weeks.push(await switchOnce(page, '[data-testid="agenda-next"]', '[data-testid="agenda-today"]'));
    weeks.push(await switchOnce(page, '[data-testid="agenda-previous"]', weekReady));
  }
  return { modes, weeks };
}

/** The same boxes drawn by plain DOM calls: a rebuild per click, for the browser's floor. */
async function referenceSwitches(page: Page, boxes: number): Promise<Sample[]> {
  await page.setContent(`<!doctype html><style>
    .col{position:relative;display:inline-block;width:180px;height:1280px;border-left:1px solid #ddd;vertical-align:top}
    .box{position:absolute;left:2px;width:170px;border:1px solid #0a5bc4;background:#e8f0fb;font:12px sans-serif;overflow:hidden}
  </style><button id="go">go</button><div id="grid"></div>`);
  await page.evaluate((count) => {
    const grid = document.getElementById('grid')!;
    let flip = 0;
    document.getElementById('go')!.addEventListener('click', () => {
      flip += 1;
      grid.replaceChildren();
      const columns = Array.from({ length: 7 }, () => grid.appendChild(Object.assign(document.createElement('div'), { className: 'col' })));
      for (let i = 0; i < count; i += 1) {
        const box = document.createElement('div');
        box.className = 'box';
        box.style.top = `${((i * 37 + flip * 11) % 1200)}px`;
        box.style.height = '60px';
        box.textContent = `Class ${i} 19:00`;
        columns[i % 7]!.appendChild(box);
      }
    });
  }, boxes);
  await instrument(page);
  const samples: Sample[] = [];
  for (let i = 0; i < SWITCHES * 2; i += 1) samples.push(await switchOnce(page, '#go', '#grid .box'));
  return samples;
}

/** 300 classes in the week of `monday` (UTC midnight), answered in place of the service's window. */
function busyWeek(monday: number): unknown[] {
  return Array.from({ length: 300 }, (_, i) => {
    const day = i % 7;
    const minutes = 6 * 60 + ((i * 53) % (15 * 60));
    const at = new Date(monday + day * 86_400_000 + minutes * 60_000).toISOString().slice(0, 19);
    return { id: 900_000 + i, academy_id: 1, title: `Busy ${i}`, original_date: at, duration_min: 60 + (i % 3) * 30, status: 'normal', is_enrolled: i % 5 === 0 };
  });
}

async function main(): Promise<void> {
  const env = await startAppEnvironment();
  try {
    const page = await env.newPage({ path: '/login', width: 1440, height: 900 });
    await signIn(page, DEMO_ACCOUNTS.professor);
    await page.locator('[data-testid="week-grid"]').waitFor();
    await instrument(page);
    const { modes, weeks } = await warmSwitches(page);

    // Cold: a new tab of the signed-in browser, from navigation start to the week's boxes painted.
    const cold: Sample[] = [];
    for (let i = 0; i < 5; i += 1) {
      const tab = await env.browser.context.newPage();
      await tab.setViewportSize({ width: 1440, height: 900 });
      await tab.goto(`${env.client.url}/`);
      await tab.locator('[data-testid^="agenda-box-"]').first().waitFor();
      const painted = await tab.evaluate(() => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));
      cold.push({ paint: painted, longest: NaN, cpu: NaN });
      await tab.close();
    }

    // A 300-class week: the window's answer replaced, the rules left out.
    const busy = await env.browser.context.newPage();
    await busy.setViewportSize({ width: 1440, height: 900 });
    // Every week is that busy, so a week step replaces one full week with another; a wider window
    // (the month's) gets the current week's classes.
    const mondayIso = new Intl.DateTimeFormat('en-CA', { timeZone: 'Europe/Paris' }).format(new Date(Date.now() - ((new Date().getDay() + 6) % 7) * 86_400_000));
    const thisMonday = Date.parse(`${mondayIso}T00:00:00Z`);
    await busy.route(/\/api\/academies\/\d+\/classes\?/, (route) => {
      const query = new URL(route.request().url()).searchParams;
      const start = Date.parse(query.get('start_date') ?? '');
      const end = Date.parse(query.get('end_date') ?? '');
      // A week's window starts at its Monday's local midnight, a few hours either side of UTC's.
      const monday = end - start <= 8 * 86_400_000 ? Math.round(start / 86_400_000) * 86_400_000 : thisMonday;
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ data: busyWeek(monday) }) });
    });
    await busy.route(/\/api\/academies\/\d+\/recurrence-rules$/, (route) => route.fulfill({ contentType: 'application/json', body: '{"data":[]}' }));
    await busy.goto(`${env.client.url}/`);
    await busy.locator('[data-testid="week-grid"]').waitFor();
    await instrument(busy);
    const heavy = await warmSwitches(busy);
    const boxes = await settledBoxCount(busy);

    const reference = await referenceSwitches(await env.browser.context.newPage(), boxes);

    const coldPaint = cold.map((sample) => sample.paint);
    console.log(`schedule views, chromium 1440x900, professor@demo, ${SWITCHES} rounds per kind (ms)\n`);
    console.log('| switch | n | paint p50 | paint p95 | longest task | CPU p50 | CPU p95 |');
    console.log('|---|---|---|---|---|---|---|');
    console.log(row('week ↔ month (demo data)', modes));
    console.log(row('next / previous week (demo data)', weeks));
    console.log(row(`week ↔ month (300-class week, ${boxes} boxes)`, heavy.modes));
    console.log(row('next / previous week (300 classes every week)', heavy.weeks));
    console.log(row(`plain-DOM reference, ${boxes} boxes redrawn`, reference));
    console.log(`\ncold navigation to the painted week: median ${quantile(coldPaint, 0.5).toFixed(0)} ms, p95 ${quantile(coldPaint, 0.95).toFixed(0)} ms (n=${cold.length})`);
    console.log('longest task: 0.0 means no task of 50 ms or more (the observer reports nothing shorter)');
    console.log('CPU: main-thread task time from the click to 50 ms after the frame');
  } finally {
    await env.close();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
