import type { RouteDeclaration } from '@/core/routing/routeTypes';

/** The rule form, the single-class edit form and the pickers they open. */
export const classFormRoutes: readonly RouteDeclaration[] = [];
