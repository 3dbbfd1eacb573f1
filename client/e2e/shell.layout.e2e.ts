import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { DEMO_ACCOUNTS, signIn } from './support/accounts';
import { startAppEnvironment, type AppEnvironment } from './support/environment';
import { screenshotPath } from './support/paths';

async function sidebarWidth(page: Page): Promise<number | null> {
  const sidebar = page.getByTestId('sidebar');
  if ((await sidebar.count()) === 0) return null;
  // The width animates over 200 ms: read it once it has settled.
  await page.waitForTimeout(300);
  return (await sidebar.boundingBox())?.width ?? null;
}

async function resize(page: Page, width: number, height = 800): Promise<void> {
  await page.setViewportSize({ width, height });
  await page.waitForTimeout(50);
}

describe('shell layout modes', () => {
  let env: AppEnvironment;
  let page: Page;

  before(async () => {
    env = await startAppEnvironment();
    page = await env.newPage({ width: 1400, path: '/login' });
    await signIn(page, DEMO_ACCOUNTS.owner);
    await page.getByTestId('sidebar').waitFor();
  });

  after(async () => {
    await env?.close();
  });

  it('switches between the tab bar and the sidebar at 767, 768, 1263 and 1264', async () => {
    const cases = [
      { width: 767, tabBar: true, sidebar: null },
      { width: 768, tabBar: false, sidebar: 72 },
      { width: 1263, tabBar: false, sidebar: 72 },
      { width: 1264, tabBar: false, sidebar: 244 },
    ];
    for (const expected of cases) {
      await resize(page, expected.width);
      assert.equal(await page.getByTestId('tab-bar').count(), expected.tabBar ? 1 : 0, `tab bar at ${expected.width}`);
      assert.equal(await sidebarWidth(page), expected.sidebar, `sidebar at ${expected.width}`);
    }
  });

  it('lists the owner destinations in the sidebar and keeps content within 950 on wide windows', async () => {
    await resize(page, 1600);
    for (const id of ['schedule', 'academy', 'competitions', 'ranking', 'management', 'profile']) {
      assert.equal(await page.getByTestId(`sidebar-${id}`).count(), 1, id);
    }
    const inner = await page.locator('.shell-content__inner').boundingBox();
    assert.ok(inner && inner.width <= 950, `content width ${inner?.width}`);
  });

  it('keeps the collapsed sidebar across a reload, and is narrow below 1264 whatever the flag', async () => {
    await resize(page, 1400);
    await page.getByTestId('sidebar-collapse').click();
    assert.equal(await sidebarWidth(page), 72);
    await page.reload();
    await page.getByTestId('sidebar').waitFor();
    assert.equal(await sidebarWidth(page), 72);

    await page.getByTestId('sidebar-collapse').click();
    assert.equal(await sidebarWidth(page), 244);
    await resize(page, 1000);
    assert.equal(await sidebarWidth(page), 72);
    await page.reload();
    await resize(page, 1400);
    await page.getByTestId('sidebar').waitFor();
    assert.equal(await sidebarWidth(page), 244);
  });

  it('folds the expanded sidebar when Management is opened below 1535, not above', async () => {
    await resize(page, 1500);
    assert.equal(await sidebarWidth(page), 244);
    await page.getByTestId('sidebar-management').click();
    await page.waitForURL((url) => url.pathname === '/owner');
    assert.equal(await sidebarWidth(page), 72);

    await page.getByTestId('sidebar-collapse').click();
    await resize(page, 1600);
    await page.getByTestId('sidebar-schedule').click();
    await page.getByTestId('sidebar-management').click();
    assert.equal(await sidebarWidth(page), 244);
  });

  it('scrolls the screen when the wheel turns beside the centred content', async () => {
    await resize(page, 1600, 700);
    await page.goto(new URL('/design', page.url()).toString());
    await page.locator('.design-screen').waitFor();
    await page.waitForTimeout(300);
    const scrollTop = () => page.evaluate(() => document.querySelector('.ui-screen')!.scrollTop);
    assert.equal(await scrollTop(), 0);
    // Right of the 950-wide column: the content area itself, which cannot scroll.
    await page.mouse.move(1580, 350);
    await page.mouse.wheel(0, 300);
    await page.waitForFunction(() => document.querySelector('.ui-screen')!.scrollTop > 0);
    assert.equal(await page.evaluate(() => document.scrollingElement?.scrollTop ?? 0), 0);
  });

  it('titles the page after the route', async () => {
    await page.goto(new URL('/owner/classes/recurrence-rules', page.url()).toString());
    await page.getByTestId('sidebar').waitFor();
    const classes = await page.evaluate(() => document.title);
    await page.goto(new URL('/owner/classes', page.url()).toString());
    await page.getByTestId('sidebar').waitFor();
    assert.equal(await page.evaluate(() => document.title), classes);
    assert.match(classes, /^Veltra Academy - \S/);
  });

  it('draws the three width modes in light and dark', async () => {
    for (const colorScheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme });
      for (const [mode, width] of [
        ['mobile', 390],
        ['tablet', 1000],
        ['desktop', 1400],
      ] as const) {
        await resize(page, width, 820);
        await page.goto(new URL('/design', page.url()).toString());
        await page.locator('.design-screen').waitFor();
        await page.waitForTimeout(300);
        const background = await page.evaluate(() => getComputedStyle(document.querySelector('.ui-screen')!).backgroundColor);
        assert.equal(background, colorScheme === 'dark' ? 'rgb(0, 0, 0)' : 'rgb(250, 250, 250)', `${mode} ${colorScheme}`);
        await page.screenshot({ path: screenshotPath(`shell-${mode}-${colorScheme}`) });
      }
    }
  });
});
