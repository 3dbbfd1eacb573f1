// The main tabs: the bottom bar of narrow windows and the sidebar of wide ones
// are both drawn from this one table.
import type { IconName } from '@/core/ui/iconNames';

export type TabName = 'index' | 'feed' | 'discover' | 'classement' | 'supports' | 'owner' | 'admin' | 'design' | 'profil';
export type TabVisibility = 'always' | 'never' | 'managers' | 'admins';

export interface SidebarPlacement {
  /** Names the item for tests and styling: `sidebar-<id>`. */
  id: string;
  section: 'main' | 'bottom';
  /** Where the item leads when that is not the tab's own path. */
  path?: string;
  /** Active for every path under this prefix, not only for the item's path. */
  activePrefix?: string;
  /** Opening it folds an expanded sidebar when the window is not very wide. */
  foldsSidebar?: boolean;
}

export interface TabDefinition {
  name: TabName;
  path: string;
  titleKey: string;
  accessibilityKey: string;
  icon: IconName;
  /** Who sees it, in the bar and in the sidebar alike. */
  visibility: TabVisibility;
  /** Absent: the tab has no sidebar item. */
  sidebar?: SidebarPlacement;
}

/** The main tabs, in bar order. On tablet and desktop the sidebar stands in for them (Management leads to the management menu there too). */
export const TABS: readonly TabDefinition[] = [
  { name: 'index', path: '/', titleKey: 'navigation:routes.index', accessibilityKey: 'navigation:accessibility.agenda', icon: 'calendar-outline', visibility: 'always', sidebar: { id: 'schedule', section: 'main' } },
  { name: 'feed', path: '/feed', titleKey: 'navigation:routes.academy', accessibilityKey: 'navigation:accessibility.academy', icon: 'people-outline', visibility: 'always', sidebar: { id: 'academy', section: 'main' } },
  { name: 'discover', path: '/discover', titleKey: 'navigation:routes.discover', accessibilityKey: 'navigation:accessibility.discover', icon: 'medal-outline', visibility: 'always', sidebar: { id: 'competitions', section: 'main' } },
  { name: 'classement', path: '/classement', titleKey: 'navigation:routes.classement', accessibilityKey: 'navigation:accessibility.classement', icon: 'podium-outline', visibility: 'always', sidebar: { id: 'ranking', section: 'main' } },
  { name: 'supports', path: '/supports', titleKey: 'navigation:routes.ownerMaterials', accessibilityKey: 'navigation:accessibility.supports', icon: 'library-outline', visibility: 'never' },
  {
    name: 'owner',
    path: '/owner',
    titleKey: 'navigation:routes.owner',
    accessibilityKey: 'navigation:accessibility.owner',
    icon: 'business-outline',
    visibility: 'managers',
    sidebar: { id: 'management', section: 'bottom', activePrefix: '/owner', foldsSidebar: true },
  },
  { name: 'admin', path: '/admin', titleKey: 'navigation:routes.admin', accessibilityKey: 'navigation:accessibility.admin', icon: 'settings-outline', visibility: 'admins', sidebar: { id: 'admin', section: 'bottom' } },
  { name: 'design', path: '/design', titleKey: 'navigation:routes.design', accessibilityKey: 'navigation:accessibility.design', icon: 'color-palette-outline', visibility: 'never' },
  { name: 'profil', path: '/profil', titleKey: 'navigation:routes.profil', accessibilityKey: 'navigation:accessibility.profil', icon: 'person-outline', visibility: 'always', sidebar: { id: 'profile', section: 'bottom' } },
];

export interface RoleView {
  isManager: boolean;
  isAdmin: boolean;
}

export function isTabShown(tab: TabDefinition, roles: RoleView): boolean {
  switch (tab.visibility) {
    case 'always':
      return true;
    case 'never':
      return false;
    case 'managers':
      return roles.isManager;
    case 'admins':
      return roles.isAdmin;
  }
}
