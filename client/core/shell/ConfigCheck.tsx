import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { DOWNLOAD_PAGE_URL } from '@/core/config/appConfig';
import { configChecker, useConfigOverlayStore } from '@/core/shell/configCheck';
import { openExternal } from '@/core/shell/openExternal';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';

/** Forced once the first screen has settled; then again, throttled, whenever the page is shown again. */
export function useConfigCheckTriggers(): void {
  useEffect(() => {
    const first = window.setTimeout(() => void configChecker.run(true), 0);
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void configChecker.run(false);
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.clearTimeout(first);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);
}

/** The maintenance, mandatory-update and optional-update overlays, above everything. */
export function ConfigOverlays() {
  const { t } = useTranslation();
  const maintenance = useConfigOverlayStore((state) => state.maintenance);
  const mandatoryUpdate = useConfigOverlayStore((state) => state.mandatoryUpdate);
  const optionalUpdate = useConfigOverlayStore((state) => state.optionalUpdate);
  const closeOptional = useConfigOverlayStore((state) => state.closeOptionalUpdate);

  if (maintenance) {
    return (
      <div className="config-overlay" role="alertdialog" aria-modal="true" data-testid="maintenance-overlay">
        <div className="status-screen__badge">
          <Icon name="construct-outline" size={64} />
        </div>
        <h1 className="status-screen__title">{t('common:config.maintenance.title')}</h1>
        <p className="config-overlay__message">{maintenance.message ?? t('common:config.maintenance.defaultMessage')}</p>
      </div>
    );
  }
  if (mandatoryUpdate) {
    return (
      <div className="config-overlay" role="alertdialog" aria-modal="true" data-testid="mandatory-update-overlay">
        <div className="status-screen__badge">
          <Icon name="download-outline" size={64} />
        </div>
        <h1 className="status-screen__title">{t('common:config.mandatoryUpdate.title')}</h1>
        <p className="config-overlay__message">{t('common:config.mandatoryUpdate.defaultMessage')}</p>
        <Button size="large" onClick={() => openExternal(DOWNLOAD_PAGE_URL)}>
          {t('common:config.mandatoryUpdate.button')}
        </Button>
      </div>
    );
  }
  if (optionalUpdate) {
    return (
      <div className="config-sheet-backdrop" data-testid="optional-update-overlay">
        <div className="config-sheet" role="dialog" aria-modal="true">
          <Icon name="sparkles" size={40} color="var(--color-primary)" />
          <h2 className="config-sheet__title">{t('common:config.optionalUpdate.title')}</h2>
          <p className="config-sheet__message">{t('common:config.optionalUpdate.defaultMessage')}</p>
          <Button
            fullWidth
            onClick={() => {
              openExternal(DOWNLOAD_PAGE_URL);
              closeOptional();
            }}
          >
            {t('common:config.mandatoryUpdate.button')}
          </Button>
          <button type="button" className="config-sheet__later" onClick={closeOptional}>
            {t('common:buttons.later')}
          </button>
        </div>
      </div>
    );
  }
  return null;
}
