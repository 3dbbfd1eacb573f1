import type { Page } from 'playwright-core';

/** The password the service's seed-demo gives every demo account (its default setting). */
export const DEMO_PASSWORD = process.env.VELTRA_DEMO_PASSWORD ?? 'veltra-demo';

export const DEMO_ACCOUNTS = {
  owner: 'owner@demo.veltra.test',
  professor: 'professor@demo.veltra.test',
  student1: 'student1@demo.veltra.test',
  student2: 'student2@demo.veltra.test',
  student3: 'student3@demo.veltra.test',
} as const;

/** Fills the login form and submits it; does not wait for the outcome. */
export async function submitLogin(page: Page, email: string, password: string): Promise<void> {
  await page.locator('input[name="email"]').fill(email);
  await page.locator('input[name="password"]').fill(password);
  await page.locator('form button[type="submit"]').click();
}

/** Marks the current document, so that a reload can be told from an in-page route change. */
export async function markDocument(page: Page): Promise<void> {
  await page.evaluate(() => Object.assign(window, { __beforeReload: true }));
}

/** Waits until a fresh document (see markDocument) shows the signed-in home. */
export async function waitForReloadedHome(page: Page): Promise<void> {
  await page.waitForFunction(
    () =>
      !('__beforeReload' in window) &&
      document.readyState === 'complete' &&
      location.pathname === '/' &&
      document.querySelector('input[name="password"]') === null,
    undefined,
    { timeout: 15_000 },
  );
}

/** Signs in through the login screen and waits until the page has reloaded home. */
export async function signIn(page: Page, email: string, password: string = DEMO_PASSWORD): Promise<void> {
  if (!new URL(page.url()).pathname.startsWith('/login')) {
    await page.goto(new URL('/login', page.url()).toString());
  }
  await page.locator('input[name="email"]').waitFor();
  // Signing in reloads the page; the guard's own redirect to / comes first.
  await markDocument(page);
  await submitLogin(page, email, password);
  await waitForReloadedHome(page);
}

/** The auth record the client keeps in the page's local storage (browser mode). */
export async function storedAuthRecord(page: Page): Promise<{ token: string | null; refreshToken: string | null } | null> {
  const raw = await page.evaluate(() => window.localStorage.getItem('veltra-auth-storage'));
  if (!raw) return null;
  return (JSON.parse(raw) as { state: { token: string | null; refreshToken: string | null } }).state;
}
