import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const academyRoutes: readonly RouteDeclaration[] = [
  {
    path: '/',
    guard: 'signedIn',
    layout: 'tabs',
    titleKey: 'navigation:routes.index',
    screen: () => import('@/features/academy/components/AcademyGate').then((m) => m.AcademyHomeScreen),
  },
  {
    path: '/owner',
    guard: 'signedIn',
    layout: 'tabs',
    titleKey: 'navigation:routes.owner',
    screen: () => import('@/features/academy/owner/OwnerMenuScreen').then((m) => m.OwnerMenuScreen),
  },
  {
    path: '/join-academy',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/academy/screens/JoinAcademyScreen').then((m) => m.JoinAcademyScreen),
  },
];
