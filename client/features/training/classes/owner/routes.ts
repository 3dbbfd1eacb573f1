import type { RouteDeclaration } from '@/core/routing/routeTypes';

/** The owner's timetable screens: rule lists, stored classes, class detail, a rule's classes. */
export const ownerClassRoutes: readonly RouteDeclaration[] = [];
