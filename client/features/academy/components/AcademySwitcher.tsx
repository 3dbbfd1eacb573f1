import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useDesignStore } from '@/core/stores/designStore';
import { useProfileStore } from '@/core/stores/profileStore';
import { useActiveAcademy, useActiveAcademyId, useIsAcademySwitcherOpen, useUser } from '@/core/stores/profileSelectors';
import type { Academy } from '@/core/stores/profileTypes';
import { BottomSheet } from '@/core/ui/BottomSheet';
import { Icon } from '@/core/ui/Icon';
import { Spinner } from '@/core/ui/Spinner';
import { useUserAcademies } from '@/features/academy/api/useUserAcademies';
import { academyInitials, roleLabelKey, rolesDiffer, switcherEntries } from '@/features/academy/membership';
import './academy.css';

export function AcademyLogo({ academy, size = 32 }: { academy: Academy | null | undefined; size?: number }) {
  const url = academy?.profilePictureUrl;
  return (
    <span className="academy-logo" style={{ width: size, height: size }} aria-hidden="true">
      {url ? <img src={url} alt="" width={size} height={size} /> : academyInitials(academy?.name)}
    </span>
  );
}

interface AcademySwitcherProps {
  compact?: boolean;
  /** Optional controls of the caller (QR scan, quick actions). */
  actions?: ReactNode;
}

/** The header control: the active academy; pressing it opens the list. */
export function AcademySwitcher({ compact = false, actions }: AcademySwitcherProps) {
  const { t } = useTranslation();
  const academy = useActiveAcademy();
  const { isLoading } = useUserAcademies();
  const name = academy?.name || t('academy:switcher.placeholder');
  return (
    <div className={`academy-switcher${compact ? ' academy-switcher--compact' : ''}`}>
      <button
        type="button"
        className="academy-switcher__button"
        aria-label={name}
        title={compact ? name : undefined}
        data-testid="academy-switcher"
        onClick={() => useProfileStore.getState().openAcademySwitcher()}
      >
        <AcademyLogo academy={academy} />
        {!compact && <span className="academy-switcher__name">{name}</span>}
        {isLoading ? <Spinner size={14} /> : !compact && <Icon name="chevron-down" size={16} />}
      </button>
      {actions}
    </div>
  );
}

/** The bottom sheet listing the user's academies; opened from the store so the tab bar can open it too. */
export function AcademySwitcherSheet() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const open = useIsAcademySwitcherOpen();
  const user = useUser();
  const activeId = useActiveAcademyId();
  const { data } = useUserAcademies();
  const entries = switcherEntries(data ?? [], user);
  const showRoles = rolesDiffer(entries);
  const close = () => useProfileStore.getState().closeAcademySwitcher();

  const choose = (academy: Academy) => {
    useDesignStore.getState().setShowSubscribedCoursesOnly(false);
    useProfileStore.getState().setActiveAcademy(academy.id, academy);
    close();
    navigate('/', { replace: true });
  };

  const roleText = (role: string | undefined) => {
    const key = roleLabelKey(role);
    return key ? t(key) : (role ?? '');
  };

  return (
    <BottomSheet open={open} onClose={close} title={t('academy:switcher.title')} heightRatio={0.6}>
      <ul className="academy-sheet" data-testid="academy-switcher-sheet">
        {entries.map(({ academy, role }) => {
          const active = academy.id === activeId;
          const managing = ['owner', 'professor'].includes((role ?? '').toLowerCase());
          return (
            <li key={academy.id}>
              <button
                type="button"
                className={`academy-sheet__row${active ? ' academy-sheet__row--active' : ''}`}
                aria-current={active ? 'true' : undefined}
                data-testid={`academy-option-${academy.id}`}
                onClick={() => choose(academy)}
              >
                <AcademyLogo academy={academy} />
                <span className="academy-sheet__name">
                  {academy.name}
                  {showRoles && managing && (
                    <span className="academy-sheet__role">
                      {' • '}
                      {roleText(role)}
                    </span>
                  )}
                </span>
                {active && <Icon name="checkmark" size={20} color="var(--color-primary)" />}
              </button>
            </li>
          );
        })}
        <li>
          <button
            type="button"
            className="academy-sheet__row"
            data-testid="academy-option-join"
            onClick={() => {
              close();
              navigate('/join-academy');
            }}
          >
            <span className="academy-logo" aria-hidden="true">
              <Icon name="add" size={18} />
            </span>
            <span className="academy-sheet__name">{t('academy:switcher.join')}</span>
          </button>
        </li>
      </ul>
    </BottomSheet>
  );
}
