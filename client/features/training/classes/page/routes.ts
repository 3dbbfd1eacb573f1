import type { RouteDeclaration } from '@/core/routing/routeTypes';

/** The class page and the simple class list and page. */
export const classPageRoutes: readonly RouteDeclaration[] = [
  {
    path: '/course-modal',
    guard: 'signedIn',
    layout: 'stack',
    fullWidth: true,
    screen: () => import('@/features/training/classes/page/CoursePageScreen').then((m) => m.CoursePageScreen),
  },
  {
    path: '/courses',
    guard: 'signedIn',
    layout: 'stack',
    screen: () => import('@/features/training/classes/page/courses/CoursesScreen').then((m) => m.CoursesScreen),
  },
  {
    path: '/courses/:id',
    guard: 'signedIn',
    layout: 'stack',
    screen: () => import('@/features/training/classes/page/courses/CourseDetailScreen').then((m) => m.CourseDetailScreen),
  },
];
