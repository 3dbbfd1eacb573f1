import { describe, expect, it } from 'vitest';
import type { RouteDeclaration, RouteDescription } from '@/core/routing/routeTypes';
import { hasScreen } from '@/core/routing/screenRegistry';
import { NotFoundScreen } from '@/core/shell/NotFoundScreen';
import { assembleRoutes, ROUTES, TAB_ROUTES } from '@/core/shell/routeTable';
import { sidebarItems } from '@/core/shell/Sidebar';
import { isTabShown, TABS } from '@/core/shell/tabs';

const Probe = () => null;
const screen = async () => Probe;

describe('assembling the route table', () => {
  const declared: RouteDeclaration[] = [
    { path: '/login', guard: 'signedOut', titleKey: 'navigation:routes.login', screen },
    { path: '/owner/paths', guard: 'signedIn', layout: 'ownerSplit', screen },
  ];
  const planned: RouteDescription[] = [
    { path: '/owner/paths', guard: 'signedIn', layout: 'ownerSplit' },
    { path: '/signup', guard: 'signedOut', titleKey: 'navigation:routes.signup' },
  ];

  it('takes the declared routes, then the planned paths nobody built, which show the not-found screen', () => {
    const routes = assembleRoutes([declared], planned);
    expect(routes.map((route) => [route.path, route.hasScreen])).toEqual([
      ['/login', true],
      ['/owner/paths', true],
      ['/signup', false],
    ]);
    expect(routes[2]).toMatchObject({ guard: 'signedOut', titleKey: 'navigation:routes.signup', Screen: NotFoundScreen });
    expect(routes[0]?.Screen).not.toBe(NotFoundScreen);
  });

  it.each([
    ['a path declared by two features', [declared, [{ path: '/login', guard: 'none', presentation: 'modal', screen }]], [], /declared twice/],
    [
      'a path declared in another area than planned',
      [[{ path: '/owner/paths', guard: 'signedIn', layout: 'stack', screen }]],
      planned,
      /declared as signedIn\/stack but planned as signedIn\/ownerSplit/,
    ],
  ] as [string, RouteDeclaration[][], RouteDescription[], RegExp][])('refuses %s', (_case, features, plannedRoutes, message) => {
    expect(() => assembleRoutes(features, plannedRoutes)).toThrow(message);
  });
});

describe('the application route table', () => {
  it('fills the screen registry with the built paths only', () => {
    expect(['/login', '/', '/owner/graduation-paths/:id', '/design'].filter((path) => !hasScreen(path))).toEqual([]);
    expect(['/signup', '/onboarding-signup', '/feed', '/owner/dashboard'].filter(hasScreen)).toEqual([]);
  });

  it('places every tab of the tab table among the tab routes, each path once', () => {
    const tabPaths = TAB_ROUTES.map((route) => route.path);
    expect(TABS.filter((tab) => !tabPaths.includes(tab.path))).toEqual([]);
    const paths = ROUTES.map((route) => route.path);
    expect(paths.length).toBe(new Set(paths).size);
  });
});

describe('sidebar items', () => {
  const shown = (roles: { isManager: boolean; isAdmin: boolean }) => TABS.filter((tab) => isTabShown(tab, roles));

  it('lists the main destinations in tab order', () => {
    expect(sidebarItems(shown({ isManager: false, isAdmin: false }), 'main').map((item) => [item.id, item.path])).toEqual([
      ['schedule', '/'],
      ['academy', '/feed'],
      ['competitions', '/discover'],
      ['ranking', '/classement'],
    ]);
  });

  it.each([
    [{ isManager: false, isAdmin: false }, ['profile']],
    [{ isManager: true, isAdmin: false }, ['management', 'profile']],
    [{ isManager: true, isAdmin: true }, ['management', 'admin', 'profile']],
  ])('shows the bottom items the roles %o allow', (roles, ids) => {
    expect(sidebarItems(shown(roles), 'bottom').map((item) => item.id)).toEqual(ids);
  });

  it('leads Management to the management menu, active anywhere in the owner area, folding the sidebar', () => {
    const management = sidebarItems(TABS, 'bottom').find((item) => item.id === 'management');
    expect(management).toMatchObject({
      path: '/owner',
      activePrefix: '/owner',
      foldsSidebar: true,
      labelKey: 'navigation:routes.owner',
      icon: 'business-outline',
    });
  });
});
