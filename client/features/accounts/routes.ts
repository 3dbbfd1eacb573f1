import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const accountsRoutes: readonly RouteDeclaration[] = [
  {
    path: '/login',
    guard: 'signedOut',
    titleKey: 'navigation:routes.login',
    screen: () => import('@/features/accounts/screens/LoginScreen').then((m) => m.LoginScreen),
  },
  {
    path: '/mfa-verify',
    guard: 'signedOut',
    screen: () => import('@/features/accounts/screens/MfaVerifyScreen').then((m) => m.MfaVerifyScreen),
  },
  {
    path: '/mfa-setup',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/accounts/screens/MfaSetupScreen').then((m) => m.MfaSetupScreen),
  },
  {
    path: '/mfa-disable',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/accounts/screens/MfaDisableScreen').then((m) => m.MfaDisableScreen),
  },
];
