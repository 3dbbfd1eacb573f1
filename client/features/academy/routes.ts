import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const academyRoutes: readonly RouteDeclaration[] = [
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
