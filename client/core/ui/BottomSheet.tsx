import type { KeyboardEvent, ReactNode } from 'react';
import { useEscapeKey } from '@/core/ui/useEscapeKey';

interface BottomSheetProps {
  open: boolean;
  onClose: () => void;
  title?: string;
  /** Share of the window height, 0 to 1. */
  heightRatio?: number;
  children: ReactNode;
}

export function BottomSheet({ open, onClose, title, heightRatio = 0.6, children }: BottomSheetProps) {
  useEscapeKey(onClose, open);
  if (!open) return null;
  // Modal: Tab and Shift+Tab wrap around inside the sheet.
  const trapTab = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Tab') return;
    const focusable = Array.from(
      event.currentTarget.querySelectorAll<HTMLElement>('button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])'),
    );
    const first = focusable[0];
    const last = focusable.at(-1);
    if (!first || !last) return;
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };
  return (
    <div className="ui-sheet-backdrop" onClick={onClose}>
      <div
        className="ui-sheet"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        style={{ height: `${Math.round(heightRatio * 100)}vh` }}
        onClick={(event) => event.stopPropagation()}
        onKeyDown={trapTab}
      >
        <div className="ui-sheet__handle" aria-hidden="true" />
        {title && <h2 className="ui-sheet__title">{title}</h2>}
        <div className="ui-sheet__body">{children}</div>
      </div>
    </div>
  );
}
