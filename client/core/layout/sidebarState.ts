import { useEffect } from 'react';
import { create } from 'zustand';
import { MANAGEMENT_COLLAPSE_BELOW } from '@/core/layout/layoutMode';

export const SIDEBAR_COLLAPSED_KEY = 'sidebar_collapsed';

function readSaved(): boolean {
  try {
    return window.localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === 'true';
  } catch {
    return false;
  }
}

function save(collapsed: boolean): void {
  try {
    window.localStorage.setItem(SIDEBAR_COLLAPSED_KEY, collapsed ? 'true' : 'false');
  } catch {
    // Storage refused: the flag holds for this page only.
  }
}

export interface SidebarState {
  /** The saved flag; the sidebar is also narrow whenever the window is not wide. */
  collapsed: boolean;
  loaded: boolean;
  /** Reads the saved flag once, when the signed-in area mounts. */
  load: () => void;
  setCollapsed: (collapsed: boolean) => void;
  toggle: () => void;
}

export const useSidebarStore = create<SidebarState>()((set, get) => ({
  collapsed: false,
  loaded: false,
  load: () => {
    if (get().loaded) return;
    set({ collapsed: readSaved(), loaded: true });
  },
  setCollapsed: (collapsed) => {
    set({ collapsed });
    save(collapsed);
  },
  toggle: () => get().setCollapsed(!get().collapsed),
}));

/**
 * Wide tables need the room: while `active` (a desktop layout showing one), an
 * expanded sidebar folds once when the window is narrower than the management
 * threshold. The user may expand it again.
 */
export function useFoldSidebarForTable(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const { collapsed, setCollapsed } = useSidebarStore.getState();
    if (!collapsed && window.innerWidth < MANAGEMENT_COLLAPSE_BELOW) setCollapsed(true);
  }, [active]);
}
