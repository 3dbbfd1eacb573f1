import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { IconButton } from '@/core/ui/Button';

/** The previous screen, or the management menu when the page was opened here. */
export function useBackInOwnerArea(): () => void {
  const navigate = useNavigate();
  return () => {
    const index = (window.history.state as { idx?: number } | null)?.idx ?? 0;
    if (index > 0) navigate(-1);
    else navigate('/owner', { replace: true });
  };
}

/**
 * A screen title with its actions. Narrow windows show the owner screens
 * without the tab bar, so a back button leads out of them.
 */
export function OwnerScreenHeader({ title, children }: { title: ReactNode; children?: ReactNode }) {
  const { t } = useTranslation();
  const mobile = useLayoutMode() === 'mobile';
  const back = useBackInOwnerArea();
  return (
    <header className="tr-header oc-header">
      <span className="tr-row">
        {mobile && <IconButton icon="chevron-back" label={t('common:buttons.back')} onClick={back} data-testid="owner-back" />}
        <h1>{title}</h1>
      </span>
      {children}
    </header>
  );
}
