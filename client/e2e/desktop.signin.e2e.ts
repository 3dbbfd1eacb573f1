import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO_ACCOUNTS, DEMO_PASSWORD } from './support/accounts';
import {
  HOST_ORIGIN,
  HostSession,
  TYPE_INTO,
  lookupCredential,
  runHostScript,
  startDesktopSession,
  startWebDriver,
  type DesktopSession,
  type WebDriver,
} from './support/desktop';
import { screenshotPath } from './support/paths';
import { startService, type TestService } from './support/service';

const AUTH_KEY = 'veltra-auth-storage';

interface AuthRecord {
  state: { token: string | null; refreshToken: string | null; isLoggingOut: boolean };
}

function storedRecord(session: DesktopSession): AuthRecord | null {
  const raw = lookupCredential(session, AUTH_KEY);
  return raw ? (JSON.parse(raw) as AuthRecord) : null;
}

/** Run by an ordinary start of the host: reports where start-up settled (the same state for a second). */
const WHERE_DID_IT_LAND = `
  const look = () => ({
    path: location.pathname,
    signedIn: document.querySelector('[data-testid="shell-content"]') !== null,
    signInForm: document.querySelector('input[name="password"]') !== null,
    pageStorage: localStorage.getItem('${AUTH_KEY}'),
  });
  const deadline = Date.now() + 20000;
  let last = JSON.stringify(look());
  let since = Date.now();
  while (Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = JSON.stringify(look());
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= 1000 && (look().signedIn || look().signInForm)) {
      return look();
    }
  }
  return { ...look(), timedOut: true };
`;

describe('the desktop host: sign-in, a restart that keeps the session, sign-out', () => {
  let service: TestService;
  let desktop: DesktopSession;
  let driver: WebDriver;

  before(async () => {
    service = await startService({ VELTRA_CORS_ORIGINS: HOST_ORIGIN });
    desktop = await startDesktopSession();
    driver = await startWebDriver(desktop, { VELTRA_API_BASE_URL: service.url });
  });

  after(async () => {
    await driver?.close();
    await desktop?.close();
    await service?.stop();
  });

  it('signs the demo owner in and keeps the session record in the credential store, not in the page', async () => {
    const host = await HostSession.create(driver);
    try {
      await host.navigate(`${HOST_ORIGIN}/login`);
      await host.waitUntil(`return document.querySelector('input[name="email"]') !== null`, 'the login form');
      assert.equal(await host.execute<string>('return window.__VELTRA_HOST__.apiBaseUrl'), service.url);
      await host.execute(
        `${TYPE_INTO}
         typeInto('input[name="email"]', arguments[0]);
         typeInto('input[name="password"]', arguments[1]);
         document.querySelector('form button[type="submit"]').click();`,
        [DEMO_ACCOUNTS.owner, DEMO_PASSWORD],
      );
      await host.waitUntil(
        `return location.pathname === '/' && document.querySelector('[data-testid="shell-content"]') !== null`,
        'the signed-in area',
      );
      assert.equal(await host.execute(`return localStorage.getItem('${AUTH_KEY}')`), null);
      // The academy name is the last thing the home screen draws; give the web
      // process a moment to paint it before capturing the window.
      await host.waitUntil(
        `return document.querySelector('[data-testid="academy-home-name"]')?.textContent === 'Veltra Demo Academy'`,
        'the academy home',
      );
      await new Promise((resolve) => setTimeout(resolve, 500));
      await host.screenshot(screenshotPath('desktop-signed-in'));
    } finally {
      await host.end();
    }
    const record = storedRecord(desktop);
    assert.ok(record?.state.token, 'access token in the credential store');
    assert.ok(record?.state.refreshToken, 'the desktop keeps its refresh token');
  });

  it('an ordinary start afterwards is signed in from the stored session', () => {
    const landed = runHostScript(desktop, WHERE_DID_IT_LAND, { VELTRA_API_BASE_URL: service.url });
    assert.deepEqual(landed, { path: '/', signedIn: true, signInForm: false, pageStorage: null });
    assert.match(service.output(), /GET \/api\/users\/me\S* 200/);
  });

  it('signing out clears the stored session, and the next start shows the login screen', async () => {
    const host = await HostSession.create(driver);
    try {
      await host.navigate(`${HOST_ORIGIN}/environment-switcher`);
      await host.waitUntil(`return document.querySelector('[data-testid^="env-"][aria-pressed="false"]') !== null`, 'the environment screen');
      await host.execute(`document.querySelector('[data-testid^="env-"][aria-pressed="false"]').click()`);
      await host.waitUntil(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Appliquer')`, 'the apply button');
      await host.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Appliquer').click()`);
      await host.waitUntil(
        `return location.pathname === '/login' && document.querySelector('input[name="password"]') !== null`,
        'the login screen after signing out',
      );
    } finally {
      await host.end();
    }
    const record = storedRecord(desktop);
    assert.equal(record?.state.token ?? null, null);
    assert.equal(record?.state.refreshToken ?? null, null);

    const landed = runHostScript(desktop, WHERE_DID_IT_LAND, { VELTRA_API_BASE_URL: service.url }) as { signInForm: boolean; signedIn: boolean };
    assert.equal(landed.signedIn, false);
    assert.equal(landed.signInForm, true);
  });
});
