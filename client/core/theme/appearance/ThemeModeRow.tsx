import { useTranslation } from 'react-i18next';
import { nextThemeMode, type ThemeMode } from '@/core/theme/resolveTheme';
import { useTheme } from '@/core/theme/ThemeProvider';
import { Icon } from '@/core/ui/Icon';
import './appearance.css';

const MODE_LABEL_KEYS: Record<ThemeMode, string> = {
  system: 'profile:appearance.theme.system',
  light: 'profile:appearance.theme.light',
  dark: 'profile:appearance.theme.dark',
};

export function themeModeIcon(mode: ThemeMode, isDark: boolean): string {
  if (mode === 'system') return 'phone-portrait-outline';
  return isDark ? 'moon-outline' : 'sunny-outline';
}

/** The theme row: its button cycles system → light → dark. */
export function ThemeModeRow() {
  const { t } = useTranslation();
  const { themeMode, setThemeMode, isDark } = useTheme();
  return (
    <div className="appearance-row">
      <span className="appearance-row__icon">
        <Icon name={themeModeIcon(themeMode, isDark)} size={20} />
      </span>
      <span className="appearance-row__text">
        <span className="appearance-row__title">{t('profile:appearance.theme.title')}</span>
        <span className="appearance-row__value" data-testid="theme-mode-label">
          {t(MODE_LABEL_KEYS[themeMode])}
        </span>
      </span>
      <button
        type="button"
        className="appearance-row__button"
        data-testid="theme-mode-button"
        aria-label={t('profile:appearance.theme.change')}
        onClick={() => setThemeMode(nextThemeMode(themeMode))}
      >
        <Icon name="sync-outline" size={18} />
      </button>
    </div>
  );
}
