import type { ReactNode } from 'react';

interface ScreenProps {
  children: ReactNode;
  /** Centres the content and limits its width. */
  maxWidth?: number;
  className?: string;
  label?: string;
}

/** A screen's own scroll area on the theme background. */
export function Screen({ children, maxWidth, className, label }: ScreenProps) {
  return (
    <div className={['ui-screen', className ?? ''].filter(Boolean).join(' ')} aria-label={label}>
      <div className="ui-screen__body" style={maxWidth ? { maxWidth } : undefined}>
        {children}
      </div>
    </div>
  );
}
