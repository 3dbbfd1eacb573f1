import type { CSSProperties } from 'react';
import { useTheme } from '@/core/theme/ThemeProvider';
import { Icon } from '@/core/ui/Icon';
import { useAllCachedGrades } from '@/features/training/api/referenceHooks';
import { blackBeltDegrees, getBeltColorsForDisplay, isBlackishBelt, isWhitishBelt } from '@/features/training/belts/beltColors';

export type AvatarSize = 'small' | 'medium' | 'large' | number;

const NAMED_SIZES = { small: 50, medium: 80, large: 120 } as const;

export function avatarPixels(size: AvatarSize): number {
  return typeof size === 'number' ? size : NAMED_SIZES[size];
}

/** Geometry of the belt ring and the degree bars for a circle of `size` pixels. */
export function avatarGeometry(size: number) {
  return {
    ring: Math.max(2, Math.round(0.06 * size)),
    barWidth: Math.max(2, Math.round(0.04 * size)),
    barHeight: Math.max(4, Math.round(0.12 * size)),
    barGap: Math.max(1, Math.round(0.02 * size)),
  };
}

interface UserAvatarProps {
  size?: AvatarSize;
  pictureUrl?: string | null;
  beltColor?: string | null;
  label?: string;
}

/** The round member picture, framed in the member's belt. */
export function UserAvatar({ size = 'small', pictureUrl, beltColor, label }: UserAvatarProps) {
  const { isDark } = useTheme();
  const grades = useAllCachedGrades();
  const pixels = avatarPixels(size);
  const belt = beltColor ?? '';
  const { ring, barWidth, barHeight, barGap } = avatarGeometry(pixels);
  const colors = belt ? getBeltColorsForDisplay(belt, grades) : null;
  const ringWidth = colors ? ring : 0;
  const inner = pixels - 2 * ringWidth;
  const halo = colors && ((!isDark && isWhitishBelt(belt)) || (isDark && isBlackishBelt(belt)));
  const degrees = belt ? blackBeltDegrees(belt) : 0;

  const frame: CSSProperties = {
    width: pixels,
    height: pixels,
    borderRadius: '50%',
    boxSizing: 'border-box',
    border: colors ? `${ringWidth}px solid ${colors.primary}` : undefined,
    // A two-tone belt: left and top in the primary colour, right and bottom in the secondary.
    borderRightColor: colors?.secondary,
    borderBottomColor: colors?.secondary,
    boxShadow: halo ? `0 0 4px 1px ${isDark ? '#FFFFFF40' : '#00000040'}` : undefined,
  };

  return (
    <span
      className="user-avatar"
      style={{ width: pixels, height: pixels }}
      role="img"
      aria-label={label}
      data-belt={belt || undefined}
      data-testid="user-avatar"
    >
      <span className="user-avatar__frame" style={frame}>
        {pictureUrl ? (
          <img className="user-avatar__picture" src={pictureUrl} alt="" width={inner} height={inner} />
        ) : (
          <span className="user-avatar__placeholder" style={{ width: inner, height: inner }}>
            <Icon name="person" size={Math.round(pixels / 2)} color="var(--color-text-muted)" />
          </span>
        )}
      </span>
      {degrees > 0 && (
        <span className="user-avatar__degrees" style={{ gap: barGap, bottom: -Math.round(0.7 * barHeight) }} aria-hidden="true">
          {Array.from({ length: degrees }, (_, index) => (
            <span key={index} className="user-avatar__degree" style={{ width: barWidth, height: barHeight }} />
          ))}
        </span>
      )}
    </span>
  );
}
