import type { BrowserContext, Page } from 'playwright-core';

/** The service's HttpOnly refresh cookie: the browser holds it, page scripts cannot read it. */
export const REFRESH_COOKIE = 'veltra_refresh';

const TOKEN_PATHS = ['/api/auth/login', '/api/auth/login/verify-mfa', '/api/auth/refresh'];

/** The refresh cookie's value in the browser, if it holds one. */
export async function refreshCookie(context: BrowserContext): Promise<string | undefined> {
  const cookies = await context.cookies();
  return cookies.find((cookie) => cookie.name === REFRESH_COOKIE && cookie.value !== '')?.value;
}

export interface IssuedTokens {
  readonly values: string[];
  /** Waits until every answer seen so far has been read. */
  settled(): Promise<void>;
}

/**
 * Every token the service hands this page from now on (access and refresh
 * tokens of sign-in, second-factor and refresh answers), gathered as they arrive.
 */
export function collectIssuedTokens(page: Page): IssuedTokens {
  const values: string[] = [];
  const reads: Array<Promise<void>> = [];
  page.on('response', (response) => {
    const path = new URL(response.url()).pathname;
    if (!TOKEN_PATHS.includes(path) || response.request().method() !== 'POST') return;
    reads.push(
      response.json().then(
        (body: unknown) => {
          const record = (body ?? {}) as { data?: Record<string, unknown> } & Record<string, unknown>;
          const answer = record.data ?? record;
          for (const name of ['access_token', 'token', 'refresh_token']) {
            const value = answer[name];
            if (typeof value === 'string' && value !== '') values.push(value);
          }
        },
        // A body the page no longer holds (it reloaded meanwhile) cannot be read.
        () => undefined,
      ),
    );
  });
  return { values, settled: async () => void (await Promise.all(reads)) };
}

/** The keys of the page's local and session storage whose value holds any of the secrets. */
export async function storageEntriesHolding(page: Page, secrets: readonly string[]): Promise<string[]> {
  const entries = await page.evaluate(() => {
    const all: Array<[string, string]> = [];
    for (const [area, storage] of [
      ['localStorage', window.localStorage],
      ['sessionStorage', window.sessionStorage],
    ] as const) {
      for (let i = 0; i < storage.length; i += 1) {
        const key = storage.key(i) ?? '';
        all.push([`${area}:${key}`, storage.getItem(key) ?? '']);
      }
    }
    return all;
  });
  return entries.filter(([, value]) => secrets.some((secret) => value.includes(secret))).map(([key]) => key);
}

/** Marks the page when the login form is ever drawn, from the next document on. */
export async function watchForLoginForm(page: Page): Promise<void> {
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.querySelector('input[name="password"]')) Object.assign(window, { __loginFormShown: true });
    }).observe(document, { childList: true, subtree: true });
  });
}

export async function loginFormWasShown(page: Page): Promise<boolean> {
  return page.evaluate(() => '__loginFormShown' in window);
}

/** The saved auth record's fields, as the page's local storage holds them. */
export async function savedAuthRecord(page: Page): Promise<Record<string, unknown> | null> {
  const raw = await page.evaluate(() => window.localStorage.getItem('veltra-auth-storage'));
  return raw ? (JSON.parse(raw) as { state: Record<string, unknown> }).state : null;
}
