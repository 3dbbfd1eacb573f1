import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { isSidebarCollapsed, MANAGEMENT_COLLAPSE_BELOW, type LayoutMode } from '@/core/layout/layoutMode';
import { useSidebarStore } from '@/core/layout/sidebarState';
import { isTabShown, TABS, type TabDefinition } from '@/core/shell/tabs';
import { useIsAcademyManager, useIsAdmin } from '@/core/stores/profileSelectors';
import { Icon } from '@/core/ui/Icon';
import type { IconName } from '@/core/ui/iconNames';
import { AcademySwitcher } from '@/features/academy/components/AcademySwitcher';
import { InviteLinkButton } from '@/features/academy/components/InviteLinkButton';
import './Sidebar.css';

interface SidebarItem {
  id: string;
  path: string;
  labelKey: string;
  accessibilityKey: string;
  icon: IconName;
  activePrefix?: string;
  foldsSidebar?: boolean;
}

/** The sidebar's items, from the tab table, in tab order. */
export function sidebarItems(tabs: readonly TabDefinition[], section: 'main' | 'bottom'): SidebarItem[] {
  return tabs.flatMap(({ sidebar, ...tab }) =>
    sidebar?.section === section
      ? [
          {
            id: sidebar.id,
            path: sidebar.path ?? tab.path,
            labelKey: tab.titleKey,
            accessibilityKey: tab.accessibilityKey,
            icon: tab.icon,
            activePrefix: sidebar.activePrefix,
            foldsSidebar: sidebar.foldsSidebar,
          },
        ]
      : [],
  );
}

export function isSidebarItemActive(item: Pick<SidebarItem, 'path' | 'activePrefix'>, pathname: string): boolean {
  const prefix = item.activePrefix ?? item.path;
  if (prefix === '/') return pathname === '/';
  return pathname === prefix || pathname.startsWith(`${prefix}/`);
}

/** Opening Management folds an expanded sidebar when the window is not very wide. */
export function shouldCollapseForManagement(windowWidth: number, effectivelyCollapsed: boolean): boolean {
  return windowWidth < MANAGEMENT_COLLAPSE_BELOW && !effectivelyCollapsed;
}

interface SidebarProps {
  mode: LayoutMode;
  width: number;
}

export function Sidebar({ mode, width }: SidebarProps) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const savedCollapsed = useSidebarStore((state) => state.collapsed);
  const setCollapsed = useSidebarStore((state) => state.setCollapsed);
  const isManager = useIsAcademyManager();
  const isAdmin = useIsAdmin();
  const collapsed = isSidebarCollapsed(mode, savedCollapsed);
  const shown = TABS.filter((tab) => isTabShown(tab, { isManager, isAdmin }));

  const renderItem = (item: SidebarItem) => {
    const active = isSidebarItemActive(item, pathname);
    return (
      <a
        key={item.id}
        href={item.path}
        className={`sidebar__item${active ? ' sidebar__item--active' : ''}`}
        aria-current={active ? 'page' : undefined}
        aria-label={t(item.accessibilityKey)}
        title={collapsed ? t(item.labelKey) : undefined}
        data-testid={`sidebar-${item.id}`}
        onClick={(event) => {
          event.preventDefault();
          if (item.foldsSidebar && shouldCollapseForManagement(window.innerWidth, collapsed)) setCollapsed(true);
          navigate(item.path);
        }}
      >
        <Icon name={item.icon} size={18} />
        {!collapsed && <span className="sidebar__label">{t(item.labelKey)}</span>}
      </a>
    );
  };

  return (
    <nav
      className={`sidebar${collapsed ? ' sidebar--collapsed' : ''}`}
      style={{ width }}
      data-testid="sidebar"
      data-collapsed={collapsed}
    >
      <AcademySwitcher compact={collapsed} actions={collapsed ? undefined : <InviteLinkButton />} />
      <div className="sidebar__section">{sidebarItems(shown, 'main').map(renderItem)}</div>
      <div className="sidebar__section sidebar__section--bottom">
        {sidebarItems(shown, 'bottom').map(renderItem)}
        {mode === 'desktop' && (
          <button
            type="button"
            className="sidebar__item sidebar__collapse"
            aria-label={t(collapsed ? 'navigation:sidebar.expandAccessibility' : 'navigation:sidebar.collapseAccessibility')}
            aria-expanded={!collapsed}
            data-testid="sidebar-collapse"
            onClick={() => setCollapsed(!savedCollapsed)}
          >
            <Icon name={collapsed ? 'chevron-forward' : 'chevron-back'} size={18} />
            {!collapsed && <span className="sidebar__label">{t('navigation:sidebar.collapseButton')}</span>}
          </button>
        )}
      </div>
    </nav>
  );
}
