import type { CSSProperties } from 'react';
import type { IconName } from '@/core/ui/iconNames';

interface IconProps {
  name: IconName;
  size?: number;
  /** A CSS colour, usually `var(--color-…)`; defaults to the text colour around it. */
  color?: string;
  className?: string;
  label?: string;
}

export function Icon({ name, size = 24, color, className, label }: IconProps) {
  const style: CSSProperties = { width: size, height: size, color, flexShrink: 0 };
  return (
    <svg
      className={['ui-icon', 'ionicon', className].filter(Boolean).join(' ')}
      style={style}
      viewBox="0 0 512 512"
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      data-icon={name}
    >
      <use href={`#${name}`} />
    </svg>
  );
}
