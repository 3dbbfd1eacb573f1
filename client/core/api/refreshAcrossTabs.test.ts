import { afterEach, describe, expect, it, vi } from 'vitest';
import { inMinutes } from '@/tests/clientState';
import { withTestServer } from '@/tests/serverSetup';

const server = withTestServer();

/** The browser's lock manager, shared by every tab of one origin. */
function installLockManager() {
  const tails = new Map<string, Promise<unknown>>();
  const locks = {
    request: (name: string, callback: () => Promise<unknown>) => {
      const result = (tails.get(name) ?? Promise.resolve()).then(() => callback());
      tails.set(name, result.catch(() => undefined));
      return result;
    },
  };
  Object.defineProperty(navigator, 'locks', { value: locks, configurable: true });
}

/** One browser tab: its own copy of the client modules over the shared page storage. */
async function openTab() {
  vi.resetModules();
  const session = await import('@/core/api/session');
  const refresh = await import('@/core/api/tokenRefresh');
  const { pageLocation } = await import('@/core/api/pageLocation');
  const { setAlertPresenter } = await import('@/core/api/alertPresenter');
  const tab = { alerts: [] as string[], locations: [] as string[], session: session.appSession, refresh: refresh.refreshAccessToken };
  setAlertPresenter((title) => tab.alerts.push(title));
  vi.spyOn(pageLocation, 'replace').mockImplementation((path) => tab.locations.push(path));
  session.setAuthTokens('access-1', null, inMinutes(1));
  return tab;
}

afterEach(() => {
  delete (navigator as { locks?: unknown }).locks;
  window.localStorage.clear();
});

describe('token refresh in several tabs of one browser', () => {
  it('never sends the shared refresh cookie twice at once', async () => {
    installLockManager();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    // The tabs share one cookie: a refresh arriving while another is answered
    // carries the same refresh token, which the service takes as reuse.
    let answering = 0;
    let issued = 1;
    server.route('POST', '/api/auth/refresh', async () => {
      if (answering > 0) return { status: 401, body: { message: 'Refresh token reused' } };
      answering += 1;
      await new Promise((resolve) => setTimeout(resolve, 40));
      answering -= 1;
      issued += 1;
      return { body: { access_token: `access-${issued}`, expires_at: inMinutes(60) } };
    });
    const first = await openTab();
    const second = await openTab();

    const tokens = await Promise.all([first.refresh(), second.refresh()]);

    expect(tokens.sort()).toEqual(['access-2', 'access-3']);
    expect([...first.alerts, ...second.alerts, ...first.locations, ...second.locations]).toEqual([]);
    expect([first.session.loggedOut, second.session.loggedOut]).toEqual([false, false]);
  });
});
