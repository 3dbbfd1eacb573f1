import { Suspense, type ReactNode } from 'react';
import { Outlet } from 'react-router';
import { ScreenPlaceholder } from '@/core/ui/ScreenPlaceholder';

/**
 * Stands in for a screen while its code loads: an empty box on the theme
 * background in the screen's own place, so the sidebar, tab bar or modal
 * frame around it stays where it is.
 */
export function ScreenFallback() {
  return <ScreenPlaceholder />;
}

/** Shows the placeholder while a screen below it loads. */
export function ScreenSuspense({ children }: { children: ReactNode }) {
  return <Suspense fallback={<ScreenFallback />}>{children}</Suspense>;
}

/** Where a layout places its screens. Each layout has its own, so only the screen area waits, never the frame. */
export function ScreenOutlet() {
  return (
    <ScreenSuspense>
      <Outlet />
    </ScreenSuspense>
  );
}
