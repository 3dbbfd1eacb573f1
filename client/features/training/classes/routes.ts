import type { RouteDeclaration } from '@/core/routing/routeTypes';
import { classFormRoutes } from '@/features/training/classes/form/routes';
import { ownerClassRoutes } from '@/features/training/classes/owner/routes';
import { classPageRoutes } from '@/features/training/classes/page/routes';

export const classesRoutes: readonly RouteDeclaration[] = [...classFormRoutes, ...ownerClassRoutes, ...classPageRoutes];
