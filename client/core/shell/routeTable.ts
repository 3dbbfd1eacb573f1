// The route table the shell draws: every feature's declared routes, then the
// planned paths no feature has built yet, which show the not-found screen.
// Screens load on first visit (one chunk each). The screen registry is filled
// here, so it is complete before anything renders.
import { lazy, type ComponentType } from 'react';
import type { RouteDeclaration, RouteDescription, RoutePlacement } from '@/core/routing/routeTypes';
import { registerScreenPaths } from '@/core/routing/screenRegistry';
import { FEATURE_ROUTES } from '@/core/shell/featureRoutes';
import { NotFoundScreen } from '@/core/shell/NotFoundScreen';
import { PLANNED_ROUTES } from '@/core/shell/plannedRoutes';

export type ShellRoute = RouteDescription & { Screen: ComponentType; hasScreen: boolean };

function placementOf(route: RoutePlacement): string {
  if (route.guard === 'signedIn') return `signedIn/${route.layout}`;
  if (route.guard === 'none') return `none/${route.presentation}`;
  return route.guard;
}

/**
 * Declared routes first, then the planned ones no feature declares. A path
 * declared twice, or declared in another area than planned, is a mistake in
 * the declarations and stops the start.
 */
export function assembleRoutes(
  declared: readonly (readonly RouteDeclaration[])[],
  planned: readonly RouteDescription[],
): ShellRoute[] {
  const routes: ShellRoute[] = [];
  const byPath = new Map<string, RoutePlacement>();
  for (const { screen, ...route } of declared.flat()) {
    if (byPath.has(route.path)) throw new Error(`The route ${route.path} is declared twice`);
    byPath.set(route.path, route);
    const Screen = lazy(() => screen().then((component) => ({ default: component })));
    routes.push({ ...route, Screen, hasScreen: true });
  }
  for (const route of planned) {
    const built = byPath.get(route.path);
    if (!built) {
      routes.push({ ...route, Screen: NotFoundScreen, hasScreen: false });
    } else if (placementOf(built) !== placementOf(route)) {
      throw new Error(`The route ${route.path} is declared as ${placementOf(built)} but planned as ${placementOf(route)}`);
    }
  }
  return routes;
}

export const ROUTES: readonly ShellRoute[] = assembleRoutes(FEATURE_ROUTES, PLANNED_ROUTES);
registerScreenPaths(ROUTES.filter((route) => route.hasScreen).map((route) => route.path));

export const SIGN_IN_ROUTES = ROUTES.filter((route) => route.guard === 'signedOut');
export const TAB_ROUTES = ROUTES.filter((route) => route.guard === 'signedIn' && route.layout === 'tabs');
export const OWNER_ROUTES = ROUTES.filter((route) => route.guard === 'signedIn' && route.layout === 'ownerSplit');
export const STACK_ROUTES = ROUTES.filter((route) => route.guard === 'signedIn' && route.layout === 'stack');
export const MODAL_ROUTES = ROUTES.filter(
  (route): route is ShellRoute & { guard: 'none' } => route.guard === 'none',
);

/** Document title keys by path, for the routes that name one. */
export const TITLE_KEYS: Readonly<Record<string, string>> = Object.fromEntries(
  ROUTES.flatMap((route) => (route.titleKey ? [[route.path, route.titleKey]] : [])),
);

function segmentsMatch(pattern: string, path: string): boolean {
  const want = pattern.split('/').filter(Boolean);
  const have = path.split('/').filter(Boolean);
  if (want.length !== have.length) return false;
  return want.every((segment, index) => segment.startsWith(':') || segment === have[index]);
}

/** The modal route whose pattern matches the path, if any. */
export function findModal(pathname: string): (ShellRoute & { guard: 'none' }) | undefined {
  return MODAL_ROUTES.find((entry) => segmentsMatch(entry.path, pathname));
}

/** Whether the path's route asks for the whole content width instead of the capped column. */
export function isFullWidthPath(pathname: string): boolean {
  return ROUTES.some((route) => route.fullWidth === true && segmentsMatch(route.path, pathname));
}
