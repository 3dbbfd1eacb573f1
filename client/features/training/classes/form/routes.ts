import type { RouteDeclaration } from '@/core/routing/routeTypes';

/** The rule form, the single-class edit form and the pickers they open. */
export const classFormRoutes: readonly RouteDeclaration[] = [
  {
    path: '/class-form',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/classes/form/screens/RuleFormScreen').then((m) => m.RuleFormScreen),
  },
  {
    path: '/edit-class',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/classes/form/screens/ClassEditScreen').then((m) => m.ClassEditScreen),
  },
  {
    path: '/owner/classes/:id/edit',
    guard: 'signedIn',
    layout: 'ownerSplit',
    screen: () => import('@/features/training/classes/form/screens/ClassEditScreen').then((m) => m.ClassEditScreen),
  },
  {
    path: '/professor-selector',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/classes/form/screens/ProfessorSelectorScreen').then((m) => m.ProfessorSelectorScreen),
  },
  {
    path: '/add-assistant',
    guard: 'none',
    presentation: 'modal',
    screen: () => import('@/features/training/classes/form/screens/AddAssistantScreen').then((m) => m.AddAssistantScreen),
  },
];
