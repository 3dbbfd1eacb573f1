import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { isSidebarCollapsed, MANAGEMENT_COLLAPSE_BELOW, type LayoutMode } from '@/core/layout/layoutMode';
import { useSidebarStore } from '@/core/shell/sidebarState';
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
  /** Active for every path under this prefix, not only for `path`. */
  activePrefix?: string;
}

export const SIDEBAR_NAVIGATION: readonly SidebarItem[] = [
  { id: 'schedule', path: '/', labelKey: 'navigation:routes.index', accessibilityKey: 'navigation:accessibility.agenda', icon: 'calendar-outline' },
  { id: 'academy', path: '/feed', labelKey: 'navigation:routes.academy', accessibilityKey: 'navigation:accessibility.academy', icon: 'people-outline' },
  { id: 'competitions', path: '/discover', labelKey: 'navigation:routes.discover', accessibilityKey: 'navigation:accessibility.discover', icon: 'medal-outline' },
  { id: 'ranking', path: '/classement', labelKey: 'navigation:routes.classement', accessibilityKey: 'navigation:accessibility.classement', icon: 'podium-outline' },
];

const MANAGEMENT: SidebarItem = {
  id: 'management',
  path: '/owner/dashboard',
  labelKey: 'navigation:routes.owner',
  accessibilityKey: 'navigation:accessibility.owner',
  icon: 'business-outline',
  activePrefix: '/owner',
};
const ADMINISTRATION: SidebarItem = {
  id: 'admin',
  path: '/admin',
  labelKey: 'navigation:routes.admin',
  accessibilityKey: 'navigation:accessibility.admin',
  icon: 'settings-outline',
};
const PROFILE: SidebarItem = {
  id: 'profile',
  path: '/profil',
  labelKey: 'navigation:routes.profil',
  accessibilityKey: 'navigation:accessibility.profil',
  icon: 'person-outline',
};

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

  const renderItem = (item: SidebarItem, onOpen?: () => void) => {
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
          onOpen?.();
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
      <div className="sidebar__section">{SIDEBAR_NAVIGATION.map((item) => renderItem(item))}</div>
      <div className="sidebar__section sidebar__section--bottom">
        {isManager &&
          renderItem(MANAGEMENT, () => {
            if (shouldCollapseForManagement(window.innerWidth, collapsed)) setCollapsed(true);
          })}
        {isAdmin && renderItem(ADMINISTRATION)}
        {renderItem(PROFILE)}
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
