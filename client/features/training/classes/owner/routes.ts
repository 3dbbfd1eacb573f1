import type { RouteDeclaration } from '@/core/routing/routeTypes';

/** The owner's timetable screens: rule lists, stored classes, class detail, a rule's classes. */
export const ownerClassRoutes: readonly RouteDeclaration[] = [
  {
    path: '/owner/classes',
    guard: 'signedIn',
    layout: 'ownerSplit',
    titleKey: 'navigation:routes.ownerClasses',
    screen: () => import('@/features/training/classes/owner/OwnerClassesScreen').then((m) => m.OwnerClassesScreen),
  },
  {
    path: '/owner/classes/recurrence-rules',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/classes/owner/RecurrenceRulesScreen').then((m) => m.RecurrenceRulesScreen),
  },
  {
    path: '/owner/classes/created-classes',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/classes/owner/CreatedClassesScreen').then((m) => m.CreatedClassesScreen),
  },
  {
    path: '/owner/classes/:id',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/classes/owner/OwnerClassDetailScreen').then((m) => m.OwnerClassDetailScreen),
  },
  {
    path: '/owner/recurrence/:id/occurrences',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/classes/owner/RuleOccurrencesScreen').then((m) => m.RuleOccurrencesScreen),
  },
];
