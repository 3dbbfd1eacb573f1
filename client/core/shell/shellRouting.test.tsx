import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '@/core/i18n/i18n';
import { RootLayout } from '@/core/shell/RootLayout';
import { useSidebarStore } from '@/core/layout/sidebarState';
import { useOnboardingStore } from '@/core/stores/onboardingStore';
import { ThemeProvider } from '@/core/theme/ThemeProvider';
import { configChecker } from '@/core/shell/configCheck';
import { checkForAppUpdate } from '@/core/updates/checkForAppUpdate';

const auth = vi.hoisted(() => ({
  value: { isInitializing: false, isAuthenticated: false, user: null as unknown, logout: async () => {}, refreshToken: async () => {} },
}));

vi.mock('@/core/auth/authContext', () => ({ useAuth: () => auth.value }));
// The sign-in screens are another area's; the shell only places them.
vi.mock('@/features/accounts/screens/LoginScreen', () => ({ LoginScreen: () => <p>login screen</p> }));
vi.mock('@/features/accounts/screens/MfaVerifyScreen', () => ({ MfaVerifyScreen: () => <p>mfa verify screen</p> }));
vi.mock('@/features/accounts/screens/MfaSetupScreen', () => ({ MfaSetupScreen: () => <p>mfa setup screen</p> }));
vi.mock('@/features/accounts/screens/MfaDisableScreen', () => ({ MfaDisableScreen: () => <p>mfa disable screen</p> }));
// A screen whose code arrives only when the test lets it.
const pathsScreenCode = vi.hoisted(() => {
  let release: () => void = () => {};
  const arrived = new Promise<void>((resolve) => (release = resolve));
  return { arrived, release };
});
vi.mock('@/features/training/screens/GraduationPathsScreen', async () => {
  await pathsScreenCode.arrived;
  return { GraduationPathsScreen: () => <p>graduation paths screen</p> };
});
vi.mock('@/features/training/classes/page/CoursePageScreen', () => ({ CoursePageScreen: () => <p>class page</p> }));
vi.mock('@/core/updates/checkForAppUpdate', () => ({ checkForAppUpdate: vi.fn(async () => {}) }));
vi.mock('@/core/shell/configCheck', async (original) => {
  const actual = await original<typeof import('@/core/shell/configCheck')>();
  return { ...actual, configChecker: { run: vi.fn(async () => {}) } };
});

let currentPath = '';
let navigateTo: (path: string) => void = () => {};
function PathProbe() {
  currentPath = useLocation().pathname;
  navigateTo = useNavigate();
  return null;
}

function renderAt(path: string, width = 1024) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  // Screens read through the query cache, as under the real providers; nothing is fetched here.
  const queries = new QueryClient({ defaultOptions: { queries: { enabled: false, retry: false } } });
  return render(
    <QueryClientProvider client={queries}>
      <MemoryRouter initialEntries={[path]}>
        <ThemeProvider>
          <RootLayout />
          <PathProbe />
        </ThemeProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(async () => {
  await i18n.changeLanguage('en');
  window.localStorage.clear();
  useSidebarStore.setState({ collapsed: false, loaded: false });
  useOnboardingStore.setState({ hasEverLoggedIn: true });
  auth.value = { ...auth.value, isInitializing: false, isAuthenticated: false };
});
afterEach(cleanup);

describe('guards in the route tree', () => {
  it.each([
    ['signed out, once signed in before', '/owner/dashboard', false, true, '/login'],
    ['first-time user while sign-up is not built', '/owner/dashboard', false, false, '/login'],
    ['signed in, on the login screen', '/login', true, true, '/'],
    ['signed in, on a screen left open', '/verify-email', true, true, '/verify-email'],
    ['signed out, on the login screen', '/login', false, true, '/login'],
  ])('%s: %s ends on %s', (_name, start, signedIn, everLoggedIn, end) => {
    auth.value = { ...auth.value, isAuthenticated: signedIn };
    useOnboardingStore.setState({ hasEverLoggedIn: everLoggedIn });
    renderAt(start);
    expect(currentPath).toBe(end);
  });

  it('renders nothing of the sign-in area while the session is being restored', async () => {
    auth.value = { ...auth.value, isInitializing: true };
    renderAt('/login');
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(screen.queryByText('login screen')).toBeNull();
    expect(screen.queryByTestId('screen-loading')).toBeNull();
  });

  it('loads a sign-in screen once the session is settled', async () => {
    renderAt('/login');
    expect(await screen.findByText('login screen')).toBeTruthy();
  });

  it('shows the signed-in area while initializing', () => {
    auth.value = { ...auth.value, isInitializing: true };
    renderAt('/design', 1300);
    expect(screen.getByTestId('sidebar')).toBeTruthy();
  });
});

describe('signed-in navigation', () => {
  beforeEach(() => {
    auth.value = { ...auth.value, isAuthenticated: true };
  });

  it('shows the not-found screen inside the navigation for a destination not built yet', () => {
    renderAt('/feed', 1300);
    expect(screen.getByTestId('not-found')).toBeTruthy();
    expect(screen.getByTestId('sidebar')).toBeTruthy();
    expect(document.title).toBe('Veltra Academy - Feed');
  });

  it('uses the tab bar on narrow windows and the sidebar on wide ones', () => {
    renderAt('/design', 767);
    expect(screen.getByTestId('tab-bar')).toBeTruthy();
    expect(screen.queryByTestId('sidebar')).toBeNull();
    cleanup();
    renderAt('/design', 768);
    expect(screen.queryByTestId('tab-bar')).toBeNull();
    expect(screen.getByTestId('sidebar').style.width).toBe('72px');
  });

  it('saves the collapsed flag from the desktop sidebar', () => {
    renderAt('/design', 1400);
    expect(screen.getByTestId('sidebar').style.width).toBe('244px');
    fireEvent.click(screen.getByTestId('sidebar-collapse'));
    expect(screen.getByTestId('sidebar').style.width).toBe('72px');
    expect(window.localStorage.getItem('sidebar_collapsed')).toBe('true');
  });

  it('reads the saved flag when the signed-in area mounts', () => {
    window.localStorage.setItem('sidebar_collapsed', 'true');
    renderAt('/design', 1400);
    expect(screen.getByTestId('sidebar').style.width).toBe('72px');
  });

  it('presents a modal route over the screen it was opened from', async () => {
    renderAt('/design', 1300);
    expect(await screen.findByText('Design & Developer Tools')).toBeTruthy();
    await act(async () => navigateTo('/mfa-setup'));
    expect(await screen.findByText('mfa setup screen')).toBeTruthy();
    expect(screen.getByRole('dialog').textContent).toContain('mfa setup screen');
    expect(screen.getByText('Design & Developer Tools')).toBeTruthy();
    expect(screen.getByTestId('sidebar')).toBeTruthy();
  });

  it('keeps the frame in place while a screen loads, with the placeholder where the screen goes', async () => {
    renderAt('/owner/graduation-paths', 1300);
    const placeholder = screen.getByTestId('screen-loading');
    expect(screen.getByTestId('shell-content').contains(placeholder)).toBe(true);
    expect(screen.getByTestId('sidebar')).toBeTruthy();
    pathsScreenCode.release();
    expect(await screen.findByText('graduation paths screen')).toBeTruthy();
    expect(screen.queryByTestId('screen-loading')).toBeNull();
    expect(screen.getByTestId('sidebar')).toBeTruthy();
  });

  it.each([
    ['/design', 1400, '950px'],
    ['/course-modal', 1400, ''],
    ['/course-modal', 1000, ''],
  ])('caps the content width of %s at %i px to %j, unless its route asks for the full width', async (path, width, maxWidth) => {
    renderAt(path, width);
    expect(await screen.findByText(path === '/design' ? 'Design & Developer Tools' : 'class page')).toBeTruthy();
    const column = screen.getByTestId('shell-content').firstElementChild as HTMLElement;
    expect(column.style.maxWidth).toBe(maxWidth);
  });

  it('shows the not-found screen for an unknown path', () => {
    renderAt('/no-such-page', 1300);
    expect(screen.getByTestId('not-found')).toBeTruthy();
    expect(screen.queryByTestId('sidebar')).toBeNull();
  });
});

describe('background checks', () => {
  afterEach(() => {
    delete window.__VELTRA_HOST__;
    vi.mocked(checkForAppUpdate).mockClear();
    vi.mocked(configChecker.run).mockClear();
  });

  it('runs the update check once on mount, only inside the desktop host', () => {
    renderAt('/login');
    expect(checkForAppUpdate).not.toHaveBeenCalled();
    cleanup();
    window.__VELTRA_HOST__ = { invoke: async () => null };
    renderAt('/login');
    expect(checkForAppUpdate).toHaveBeenCalledTimes(1);
  });

  it('forces the configuration check once settled, then checks unforced when the page is shown again', async () => {
    renderAt('/login');
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(vi.mocked(configChecker.run).mock.calls).toEqual([[true]]);
    Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(vi.mocked(configChecker.run).mock.calls).toEqual([[true], [false]]);
  });
});
