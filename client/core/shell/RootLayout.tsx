import { lazy, Suspense, useEffect, useRef } from 'react';
import { Route, Routes, useLocation, useNavigate, type Location } from 'react-router';
import { isDesktopHost } from '@/core/api/hostBridge';
import { AppLayout } from '@/core/shell/AppLayout';
import { AuthLayout } from '@/core/shell/AuthLayout';
import { ConfigOverlays, useConfigCheckTriggers } from '@/core/shell/ConfigCheck';
import { ErrorBoundary } from '@/core/shell/ErrorBoundary';
import { contentMaxWidthFor, MODAL_FALLBACK_MAX_WIDTH, useLayoutMode } from '@/core/layout/layoutMode';
import { NotFoundScreen } from '@/core/shell/NotFoundScreen';
import { OwnerSplitLayout } from '@/core/shell/OwnerSplitLayout';
import { usePageTitle } from '@/core/shell/pageTitle';
import {
  findModal,
  MODAL_ROUTES,
  OWNER_ROUTES,
  SIGN_IN_ROUTES,
  STACK_ROUTES,
  TAB_ROUTES,
  type ShellRoute,
} from '@/core/shell/routeTable';
import { ScreenSuspense } from '@/core/shell/ScreenFallback';
import { TabsLayout } from '@/core/shell/TabsLayout';
import { checkForAppUpdate } from '@/core/updates/checkForAppUpdate';
import { AlertDialogHost } from '@/core/ui/AlertDialogHost';
import { ModalRoute } from '@/core/ui/ModalRoute';
import { ToastHost } from '@/core/ui/ToastHost';
import { SignedInOverlays } from '@/core/shell/SignedInOverlays';

// The owner area's side menu belongs to the academy feature; it loads with the first owner screen.
const OwnerSideMenu = lazy(() => import('@/features/academy/owner/OwnerMenu').then((m) => ({ default: m.OwnerSideMenu })));
const ownerMenu = (
  <Suspense fallback={null}>
    <OwnerSideMenu />
  </Suspense>
);

function routeElements(routes: readonly ShellRoute[]) {
  return routes.map(({ path, Screen }) => <Route key={path} path={path} element={<Screen />} />);
}

/** The stack under the modals: sign-in area, signed-in area and the not-found screen. */
function mainRoutes() {
  return (
    <>
      <Route element={<AuthLayout />}>{routeElements(SIGN_IN_ROUTES)}</Route>
      <Route element={<AppLayout />}>
        <Route element={<TabsLayout />}>{routeElements(TAB_ROUTES)}</Route>
        <Route element={<OwnerSplitLayout menu={ownerMenu} />}>{routeElements(OWNER_ROUTES)}</Route>
        {routeElements(STACK_ROUTES)}
      </Route>
      <Route path="*" element={<NotFoundScreen />} />
    </>
  );
}

function ModalLayer({ pathname }: { pathname: string }) {
  const mode = useLayoutMode();
  const modal = findModal(pathname);
  if (!modal) return null;
  return (
    <ModalRoute
      presentation={modal.presentation}
      fullScreen={mode === 'mobile'}
      maxContentWidth={contentMaxWidthFor(mode) ?? MODAL_FALLBACK_MAX_WIDTH}
    >
      <ScreenSuspense>
        <Routes>{routeElements(MODAL_ROUTES)}</Routes>
      </ScreenSuspense>
    </ModalRoute>
  );
}

function useUpdateCheckOnce(): void {
  useEffect(() => {
    if (isDesktopHost()) void checkForAppUpdate();
  }, []);
}

/** The root of the route tree, with the page-wide hosts around it. */
export function RootLayout() {
  const location = useLocation();
  const navigate = useNavigate();
  const isModal = findModal(location.pathname) !== undefined;
  // A modal is drawn over the last screen shown; opened directly, over nothing.
  const lastScreen = useRef<Location | null>(null);
  if (!isModal) lastScreen.current = location;
  const background = isModal ? lastScreen.current : location;

  usePageTitle();
  useConfigCheckTriggers();
  useUpdateCheckOnce();

  return (
    <>
      <ErrorBoundary onHome={() => navigate('/', { replace: true })}>
        {background && <Routes location={background}>{mainRoutes()}</Routes>}
        {isModal && <ModalLayer pathname={location.pathname} />}
      </ErrorBoundary>
      <SignedInOverlays />
      <ConfigOverlays />
      <AlertDialogHost />
      <ToastHost />
    </>
  );
}
