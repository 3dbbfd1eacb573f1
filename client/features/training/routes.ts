import type { RouteDeclaration } from '@/core/routing/routeTypes';

export const trainingRoutes: readonly RouteDeclaration[] = [
  {
    path: '/graduation-form',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/screens/GraduationFormScreen').then((m) => m.GraduationFormScreen),
  },
  {
    path: '/graduation-history/:id',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/screens/GraduationHistoryScreen').then((m) => m.GraduationHistoryScreen),
  },
  {
    path: '/graduation-path-form',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/screens/GraduationPathFormScreen').then((m) => m.GraduationPathFormScreen),
  },
  {
    path: '/student-progress',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/screens/StudentProgressScreen').then((m) => m.StudentProgressScreen),
  },
  {
    path: '/owner/graduation-paths',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/screens/GraduationPathsScreen').then((m) => m.GraduationPathsScreen),
  },
  {
    path: '/owner/graduation-paths/:id',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/screens/GraduationPathDetailScreen').then((m) => m.GraduationPathDetailScreen),
  },
  {
    path: '/owner/graduation-paths/analytics',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/screens/GraduationAnalyticsScreen').then((m) => m.GraduationAnalyticsScreen),
  },
  {
    path: '/attendance-modal',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/attendance/AttendanceSheetScreen').then((m) => m.AttendanceSheetScreen),
  },
  {
    path: '/qr-attendance-display',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/attendance/QrDisplayScreen').then((m) => m.QrDisplayScreen),
  },
  {
    path: '/validate-attendance',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/attendance/ValidateAttendanceScreen').then((m) => m.ValidateAttendanceScreen),
  },
  {
    path: '/qr-attendance-scan',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/attendance/QrScanScreen').then((m) => m.QrScanScreen),
  },
  {
    path: '/attendance-stats/:id',
    titleKey: 'navigation:modals.attendanceStats',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/attendance/stats/AttendanceStatsScreen').then((m) => m.AttendanceStatsScreen),
  },
];
