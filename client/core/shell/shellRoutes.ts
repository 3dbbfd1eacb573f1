// The shell's own screens: developer tools that belong to no feature, and the
// schedule tab, which joins the academy's gate with the training schedule.
import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const shellRoutes: readonly RouteDeclaration[] = [
  {
    path: '/',
    guard: 'signedIn',
    layout: 'tabs',
    titleKey: 'navigation:routes.index',
    screen: () => import('@/core/shell/screens/ScheduleTabScreen').then((m) => m.ScheduleTabScreen),
  },
  {
    path: '/design',
    guard: 'signedIn',
    layout: 'tabs',
    titleKey: 'navigation:routes.design',
    screen: () => import('@/core/shell/screens/DesignScreen').then((m) => m.DesignScreen),
  },
  {
    path: '/environment-switcher',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/core/shell/screens/EnvironmentSwitcherScreen').then((m) => m.EnvironmentSwitcherScreen),
  },
];
