import type { ReactNode } from 'react';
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
  return (
    <div className="ui-sheet-backdrop" onClick={onClose}>
      <div
        className="ui-sheet"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        style={{ height: `${Math.round(heightRatio * 100)}vh` }}
        onClick={(event) => event.stopPropagation()}
      >
        <div className="ui-sheet__handle" aria-hidden="true" />
        {title && <h2 className="ui-sheet__title">{title}</h2>}
        <div className="ui-sheet__body">{children}</div>
      </div>
    </div>
  );
}
