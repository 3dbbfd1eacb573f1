// The shell's own screens: developer tools that belong to no feature.
import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const shellRoutes: readonly RouteDeclaration[] = [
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
