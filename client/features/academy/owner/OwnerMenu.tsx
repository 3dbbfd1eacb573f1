import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { useIsAcademyOwner } from '@/core/stores/profileSelectors';
import { Icon } from '@/core/ui/Icon';
import { activeMenuRowId, ownerMenuSections } from '@/features/academy/owner/ownerMenuRows';
import './ownerMenu.css';

/** The management sections as cards of rows; the row of the open screen is marked. */
export function OwnerMenu() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const isOwner = useIsAcademyOwner();
  const sections = ownerMenuSections({ isOwner });
  const active = activeMenuRowId(sections, pathname);

  if (sections.length === 0) {
    return (
      <p className="owner-menu__none" data-testid="owner-menu-none">
        {t('owner:menu.noSections')}
      </p>
    );
  }
  return (
    <nav className="owner-menu" aria-label={t('owner:header.title')}>
      {sections.map((section) => (
        <section key={section.id} className="owner-menu__section" data-testid={`owner-menu-section-${section.id}`}>
          <h2 className="owner-menu__section-title">{t(section.titleKey)}</h2>
          <div className="owner-menu__card">
            {section.rows.map((row) => (
              <a
                key={row.id}
                href={row.path}
                className={`owner-menu__row${row.id === active ? ' owner-menu__row--active' : ''}`}
                aria-current={row.id === active ? 'page' : undefined}
                data-testid={`owner-menu-${row.id}`}
                onClick={(event) => {
                  event.preventDefault();
                  navigate(row.path);
                }}
              >
                <Icon name={row.icon} size={22} color="var(--color-primary)" />
                <span className="owner-menu__texts">
                  <span className="owner-menu__title">{t(row.titleKey)}</span>
                  <span className="owner-menu__description">{t(row.descriptionKey)}</span>
                </span>
                <Icon name="chevron-forward" size={18} color="var(--color-text-secondary)" />
              </a>
            ))}
          </div>
        </section>
      ))}
    </nav>
  );
}

/** The side menu of the owner area on tablet and desktop. */
export function OwnerSideMenu() {
  const { t } = useTranslation();
  return (
    <div className="owner-menu__side" data-testid="owner-side-menu">
      <h1 className="owner-menu__heading">{t('owner:header.title')}</h1>
      <OwnerMenu />
    </div>
  );
}
