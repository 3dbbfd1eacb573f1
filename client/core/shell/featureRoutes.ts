// Every area's route declarations: a new feature adds one line here.
import type { RouteDeclaration } from '@/core/routing/routeTypes';
import { shellRoutes } from '@/core/shell/shellRoutes';
import { academyRoutes } from '@/features/academy/routes';
import { accountsRoutes } from '@/features/accounts/routes';
import { classesRoutes } from '@/features/training/classes/routes';
import { trainingRoutes } from '@/features/training/routes';

export const FEATURE_ROUTES: readonly (readonly RouteDeclaration[])[] = [
  shellRoutes,
  accountsRoutes,
  academyRoutes,
  trainingRoutes,
  classesRoutes,
];
