import type { Page } from 'playwright-core';

/**
 * Signs out through the only screen that offers it before the profile tab
 * exists: switching the environment signs out and reloads on /login.
 */
export async function signOutThroughEnvironmentSwitch(page: Page): Promise<void> {
  await page.goto(new URL('/environment-switcher', page.url()).toString());
  const other = page.locator('[data-testid^="env-"][aria-pressed="false"]').first();
  await other.click();
  await page.getByRole('button', { name: 'Appliquer' }).click();
  await page.waitForURL((url) => url.pathname === '/login', { timeout: 15_000, waitUntil: 'load' });
  await page.locator('input[name="email"]').waitFor();
}
