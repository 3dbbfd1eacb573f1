import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLayoutMode, type LayoutMode } from '@/core/layout/layoutMode';
import { useTheme } from '@/core/theme/ThemeProvider';
import { variantColour, VARIANT_KEYS, type VariantKey } from '@/core/theme/variants';
import { BottomSheet } from '@/core/ui/BottomSheet';
import { Icon } from '@/core/ui/Icon';
import './appearance.css';

const COLOR_NAME_KEYS: Record<VariantKey, string> = {
  default: 'profile:appearance.colors.default',
  purple: 'profile:appearance.colors.purple',
  green: 'profile:appearance.colors.green',
  orange: 'profile:appearance.colors.orange',
  pink: 'profile:appearance.colors.pink',
  black: 'profile:appearance.colors.black',
  red: 'profile:appearance.colors.red',
  indigo: 'profile:appearance.colors.indigo',
  teal: 'profile:appearance.colors.teal',
  yellow: 'profile:appearance.colors.yellow',
  cyan: 'profile:appearance.colors.cyan',
  deepBlue: 'profile:appearance.colors.deepBlue',
};

export function colorGridColumns(mode: LayoutMode): number {
  return mode === 'mobile' ? 2 : mode === 'tablet' ? 3 : 4;
}

/** The variant tiles; choosing one applies it. */
export function ColorGrid({ onChosen }: { onChosen?: () => void }) {
  const { t } = useTranslation();
  const { themeVariant, setThemeVariant, isDark } = useTheme();
  const mode = useLayoutMode();
  return (
    <div className="color-grid" style={{ gridTemplateColumns: `repeat(${colorGridColumns(mode)}, minmax(0, 1fr))` }}>
      {VARIANT_KEYS.map((variant) => {
        const current = variant === themeVariant;
        return (
          <button
            key={variant}
            type="button"
            className={`color-tile${current ? ' color-tile--current' : ''}`}
            aria-pressed={current}
            data-testid={`color-${variant}`}
            onClick={() => {
              setThemeVariant(variant);
              onChosen?.();
            }}
          >
            <span className="color-tile__swatch" style={{ backgroundColor: variantColour(variant, isDark) }} />
            <span className="color-tile__name">{t(COLOR_NAME_KEYS[variant])}</span>
            {current && <Icon name="checkmark-circle" size={18} color="var(--color-primary)" />}
          </button>
        );
      })}
    </div>
  );
}

/** The colour row and its "Choose a color" sheet. */
export function ColorRow() {
  const { t } = useTranslation();
  const { themeVariant } = useTheme();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="appearance-row appearance-row--button" data-testid="color-row" onClick={() => setOpen(true)}>
        <span className="appearance-row__icon">
          <Icon name="color-palette-outline" size={20} />
        </span>
        <span className="appearance-row__text">
          <span className="appearance-row__title">{t('profile:appearance.color.title')}</span>
          <span className="appearance-row__value">{t(COLOR_NAME_KEYS[themeVariant])}</span>
        </span>
        <Icon name="chevron-forward" size={18} />
      </button>
      <BottomSheet open={open} onClose={() => setOpen(false)} title={t('profile:appearance.color.sheetTitle')} heightRatio={0.6}>
        <ColorGrid onChosen={() => setOpen(false)} />
      </BottomSheet>
    </>
  );
}
