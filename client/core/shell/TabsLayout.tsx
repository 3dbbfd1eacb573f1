import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { ScreenOutlet } from '@/core/shell/ScreenFallback';
import { isTabShown, TABS, type TabDefinition } from '@/core/shell/tabs';
import { useIsAcademyManager, useIsAdmin } from '@/core/stores/profileSelectors';
import { useProfileStore } from '@/core/stores/profileStore';
import { Icon } from '@/core/ui/Icon';
import './TabBar.css';

/** Two taps on the schedule tab within this time open the academy switcher. */
export const DOUBLE_TAP_MS = 300;

export function activeTabFor(pathname: string, tabs: readonly TabDefinition[]): TabDefinition | undefined {
  if (pathname === '/') return tabs.find((tab) => tab.path === '/');
  return tabs.find((tab) => tab.path !== '/' && (pathname === tab.path || pathname.startsWith(`${tab.path}/`)));
}

/** The main tabs; the bottom bar exists only on narrow windows. */
export function TabsLayout() {
  const mode = useLayoutMode();
  return (
    <div className="tabs-layout">
      <div className="tabs-layout__screen">
        <ScreenOutlet />
      </div>
      {mode === 'mobile' && <TabBar />}
    </div>
  );
}

function TabBar() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const isManager = useIsAcademyManager();
  const isAdmin = useIsAdmin();
  const lastScheduleTap = useRef(0);
  const tabs = TABS.filter((tab) => isTabShown(tab, { isManager, isAdmin }));
  const active = activeTabFor(pathname, tabs);
  const activeIndex = active ? tabs.indexOf(active) : -1;

  const open = (tab: TabDefinition) => {
    if (tab.name === 'index') {
      const now = Date.now();
      if (now - lastScheduleTap.current < DOUBLE_TAP_MS) useProfileStore.getState().openAcademySwitcher();
      lastScheduleTap.current = now;
    }
    navigate(tab.path);
  };

  return (
    <nav className="tab-bar" data-testid="tab-bar" role="tablist">
      {activeIndex >= 0 && (
        <span
          className="tab-bar__indicator"
          aria-hidden="true"
          style={{ width: `${100 / tabs.length}%`, transform: `translateX(${activeIndex * 100}%)` }}
        />
      )}
      {tabs.map((tab) => {
        const selected = tab === active;
        return (
          <button
            key={tab.name}
            type="button"
            role="tab"
            aria-selected={selected}
            aria-label={t(tab.accessibilityKey)}
            className={`tab-bar__tab${selected ? ' tab-bar__tab--active' : ''}`}
            data-testid={`tab-${tab.name}`}
            onClick={() => open(tab)}
          >
            <Icon name={tab.icon} size={24} />
            <span className="tab-bar__label">{t(tab.titleKey)}</span>
          </button>
        );
      })}
    </nav>
  );
}
