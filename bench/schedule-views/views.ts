// Times the schedule views in Debian's chromium against the demo service.
// One switch = a click (dispatched in the page) to the next painted frame: the
// click's time to the first requestAnimationFrame callback after it, plus the
// frame's end (a zero-delay message after that callback). Long tasks come from
// PerformanceObserver (it reports tasks of 50 ms and more). The reference page
// draws the same boxes with plain DOM calls, for the browser's own floor.
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from '../../client/e2e/support/accounts';
import { startAppEnvironment } from '../../client/e2e/support/environment';

const SWITCHES = Number(process.env.SWITCHES ?? 40);

interface Sample {
  paint: number;
  longest: number;
}

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
}

function row(name: string, samples: Sample[]): string {
  const paint = samples.map((sample) => sample.paint);
  const longest = samples.map((sample) => sample.longest);
  const f = (value: number) => value.toFixed(1);
  return `| ${name} | ${samples.length} | ${f(quantile(paint, 0.5))} | ${f(quantile(paint, 0.95))} | ${f(Math.max(...longest))} |`;
}

/** Installs the page's timing helpers: a long-task log and `__switch(selector)`. */
async function instrument(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __long: number[]; __switch: (selector: string) => Promise<Sample> };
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
  const sample = await page.evaluate((s) => (window as unknown as { __switch: (x: string) => Promise<Sample> }).__switch(s), selector);
  await page.locator(ready).first().waitFor();
  // Long tasks are reported after they end: give the observer a frame.
  await page.waitForTimeout(50);
  const late = await page.evaluate(() => Math.max(0, ...(window as unknown as { __long: number[] }).__long));
  return { paint: sample.paint, longest: Math.max(sample.longest, late) };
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

/** 300 classes in the shown week, answered in place of the service's window. */
function busyWeek(mondayIso: string): unknown[] {
  const monday = Date.parse(`${mondayIso}T00:00:00Z`);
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
      cold.push({ paint: painted, longest: NaN });
      await tab.close();
    }

    // A 300-class week: the window's answer replaced, the rules left out.
    const busy = await env.browser.context.newPage();
    await busy.setViewportSize({ width: 1440, height: 900 });
    const mondayIso = new Intl.DateTimeFormat('en-CA', { timeZone: 'Europe/Paris' }).format(new Date(Date.now() - ((new Date().getDay() + 6) % 7) * 86_400_000));
    await busy.route(/\/api\/academies\/\d+\/classes\?/, (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ data: busyWeek(mondayIso) }) }),
    );
    await busy.route(/\/api\/academies\/\d+\/recurrence-rules$/, (route) => route.fulfill({ contentType: 'application/json', body: '{"data":[]}' }));
    await busy.goto(`${env.client.url}/`);
    await busy.locator('[data-testid="week-grid"]').waitFor();
    await instrument(busy);
    const heavy = await warmSwitches(busy);
    const boxes = await settledBoxCount(busy);

    const reference = await referenceSwitches(await env.browser.context.newPage(), boxes);

    const coldPaint = cold.map((sample) => sample.paint);
    console.log(`schedule views, chromium 1440x900, professor@demo, ${SWITCHES} rounds per kind (ms)\n`);
    console.log('| switch | n | paint p50 | paint p95 | longest task |');
    console.log('|---|---|---|---|---|');
    console.log(row('week ↔ month (demo data)', modes));
    console.log(row('next / previous week (demo data)', weeks));
    console.log(row(`week ↔ month (300-class week, ${boxes} boxes)`, heavy.modes));
    console.log(row('next / previous week (300-class week)', heavy.weeks));
    console.log(row(`plain-DOM reference, ${boxes} boxes redrawn`, reference));
    console.log(`\ncold navigation to the painted week: median ${quantile(coldPaint, 0.5).toFixed(0)} ms, p95 ${quantile(coldPaint, 0.95).toFixed(0)} ms (n=${cold.length})`);
    console.log('longest task: 0.0 means no task of 50 ms or more (the observer reports nothing shorter)');
  } finally {
    await env.close();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
