import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { showAlert } from '@/core/api/alertPresenter';
import { queryClient } from '@/core/api/queryClient';
import { appSession } from '@/core/api/session';
import { ColorGrid } from '@/core/theme/appearance/ColorSheet';
import { ThemeModeRow } from '@/core/theme/appearance/ThemeModeRow';
import { useTheme } from '@/core/theme/ThemeProvider';
import { useAuthStore } from '@/core/stores/authStore';
import { confirmDialog } from '@/core/ui/alertStore';
import { Button } from '@/core/ui/Button';
import { Screen } from '@/core/ui/Screen';
import { useAuth } from '@/core/auth/authContext';
import './DesignScreen.css';

const TEXT_TOKENS = ['text', 'textSecondary', 'textMuted', 'primary', 'success', 'warning', 'error', 'info'] as const;

function cssVar(token: string): string {
  return `var(--color-${token.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)})`;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && 'message' in error) return String((error as { message: unknown }).message);
  return String(error);
}

/** Throws while rendering, to show the error screen on purpose. */
function RenderErrorProbe(): never {
  throw new Error('Render error triggered from the design tab');
}

/** The design system gallery and the developer tools. */
export function DesignScreen() {
  const { t } = useTranslation();
  const { isDark, setThemeMode } = useTheme();
  const { refreshToken } = useAuth();
  const [crash, setCrash] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const storedRefreshToken = useAuthStore((state) => state.refreshToken);
  const expiresAt = useAuthStore((state) => state.expiresAt);
  const holdsRefreshToken = Boolean(storedRefreshToken || appSession.refreshToken);

  const report = (ok: boolean, message: string) =>
    showAlert(ok ? t('common:design.tools.doneTitle') : t('common:design.tools.failedTitle'), message, [
      { text: t('common:buttons.ok') },
    ]);

  const runConfirmed = async (title: string, action: () => Promise<void> | void) => {
    const confirmed = await confirmDialog(title, t('common:design.tools.confirmMessage'), {
      confirmText: t('common:buttons.confirm'),
      cancelText: t('common:buttons.cancel'),
      destructive: true,
    });
    if (!confirmed) return;
    try {
      await action();
      report(true, title);
    } catch (error) {
      report(false, errorText(error));
    }
  };

  const runRefresh = async () => {
    setRefreshing(true);
    try {
      await refreshToken();
      report(true, t('common:design.tools.refreshDone'));
    } catch (error) {
      report(false, errorText(error));
    } finally {
      setRefreshing(false);
    }
  };

  return (
    <Screen maxWidth={900} className="design-screen">
      {crash && <RenderErrorProbe />}
      <h1 className="design-screen__title">{t('common:design.title')}</h1>

      <section className="design-section">
        <h2 className="design-section__heading">{t('common:design.typography.title')}</h2>
        <p className="design-type design-type--title">{t('common:design.typography.titleLevel')}</p>
        <p className="design-type design-type--heading">{t('common:design.typography.headingLevel')}</p>
        <p className="design-type design-type--body">{t('common:design.typography.bodyLevel')}</p>
        <p className="design-type design-type--caption">{t('common:design.typography.captionLevel')}</p>
        <p className="design-type design-type--mono">{t('common:design.typography.monoLevel')}</p>
      </section>

      <section className="design-section">
        <h2 className="design-section__heading">{t('common:design.colors.title')}</h2>
        <div className="design-swatches">
          {TEXT_TOKENS.map((token) => (
            <span key={token} className="design-swatch" style={{ color: cssVar(token) }}>
              {token}
            </span>
          ))}
        </div>
      </section>

      <section className="design-section">
        <h2 className="design-section__heading">{t('common:design.buttons.title')}</h2>
        <div className="design-buttons">
          <Button variant="primary">{t('common:design.buttons.primary')}</Button>
          <Button variant="secondary">{t('common:design.buttons.secondary')}</Button>
          <Button variant="outline">{t('common:design.buttons.outline')}</Button>
          <Button variant="ghost">{t('common:design.buttons.ghost')}</Button>
          <Button variant="destructive">{t('common:design.buttons.destructive')}</Button>
          <Button loading>{t('common:design.buttons.loading')}</Button>
          <Button disabled>{t('common:design.buttons.disabled')}</Button>
        </div>
      </section>

      <section className="design-section">
        <h2 className="design-section__heading">{t('common:design.theme.title')}</h2>
        <label className="design-switch">
          <input
            type="checkbox"
            role="switch"
            checked={isDark}
            data-testid="dark-mode-switch"
            onChange={(event) => setThemeMode(event.target.checked ? 'dark' : 'light')}
          />
          <span>{t('common:design.theme.darkMode')}</span>
        </label>
        <ThemeModeRow />
        <div className="design-section__spacer" />
        <ColorGrid />
      </section>

      <section className="design-section">
        <h2 className="design-section__heading">{t('common:design.tools.title')}</h2>
        <div className="design-tool">
          <p className="design-tool__text">{t('common:design.tools.renderErrorHint')}</p>
          <Button variant="outline" icon="bug-outline" onClick={() => setCrash(true)} data-testid="trigger-render-error">
            {t('common:design.tools.renderError')}
          </Button>
        </div>
        <div className="design-tool">
          <p className="design-tool__text" data-testid="token-state">
            {holdsRefreshToken ? t('common:design.tools.hasRefreshToken') : t('common:design.tools.noRefreshToken')}
            {' · '}
            {t('common:design.tools.expiresAt', { time: expiresAt ?? appSession.expiresAt ?? '—' })}
          </p>
          <Button variant="outline" icon="refresh-outline" loading={refreshing} onClick={() => void runRefresh()}>
            {t('common:design.tools.refreshToken')}
          </Button>
        </div>
        <div className="design-tool">
          <Button
            variant="outline"
            icon="trash-outline"
            onClick={() => void runConfirmed(t('common:design.tools.clearCache'), () => queryClient.clear())}
          >
            {t('common:design.tools.clearCache')}
          </Button>
        </div>
        <div className="design-tool">
          <Button
            variant="destructive"
            icon="key-outline"
            onClick={() =>
              void runConfirmed(t('common:design.tools.deleteSession'), () => useAuthStore.persist.clearStorage())
            }
          >
            {t('common:design.tools.deleteSession')}
          </Button>
        </div>
      </section>
    </Screen>
  );
}
