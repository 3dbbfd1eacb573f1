import { useSyncExternalStore } from 'react';

export type LayoutMode = 'mobile' | 'tablet' | 'desktop';

export const TABLET_MIN_WIDTH = 768;
export const DESKTOP_MIN_WIDTH = 1264;
export const SIDEBAR_COMPACT_WIDTH = 72;
export const SIDEBAR_FULL_WIDTH = 244;
export const CONTENT_MAX_WIDTH = 950;
/** Modal content width when the mode has no content maximum. */
export const MODAL_FALLBACK_MAX_WIDTH = 900;
/** Below this width opening Management folds an expanded sidebar. */
export const MANAGEMENT_COLLAPSE_BELOW = 1535;

export function layoutModeFor(width: number): LayoutMode {
  if (width < TABLET_MIN_WIDTH) return 'mobile';
  if (width < DESKTOP_MIN_WIDTH) return 'tablet';
  return 'desktop';
}

/** The sidebar counts as collapsed whenever the mode is not desktop. */
export function isSidebarCollapsed(mode: LayoutMode, savedCollapsed: boolean): boolean {
  return mode !== 'desktop' || savedCollapsed;
}

export function sidebarWidthFor(mode: LayoutMode, savedCollapsed: boolean): number {
  if (mode === 'mobile') return 0;
  return isSidebarCollapsed(mode, savedCollapsed) ? SIDEBAR_COMPACT_WIDTH : SIDEBAR_FULL_WIDTH;
}

export function contentMaxWidthFor(mode: LayoutMode): number | null {
  return mode === 'desktop' ? CONTENT_MAX_WIDTH : null;
}

function subscribe(onChange: () => void): () => void {
  window.addEventListener('resize', onChange);
  return () => window.removeEventListener('resize', onChange);
}

export function useWindowWidth(): number {
  return useSyncExternalStore(subscribe, () => window.innerWidth, () => 1024);
}

export function useLayoutMode(): LayoutMode {
  return layoutModeFor(useWindowWidth());
}
