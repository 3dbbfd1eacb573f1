import { useCallback, type ReactNode } from 'react';
import { useNavigate } from 'react-router';

interface ModalRouteProps {
  children: ReactNode;
  presentation: 'modal' | 'transparent';
  /** Content width limit: the layout's maximum, or 900 without one. */
  maxContentWidth: number;
  fullScreen: boolean;
}

/** The frame of a modal route: a centred card on wide windows, the whole window on narrow ones. */
export function ModalRoute({ children, presentation, maxContentWidth, fullScreen }: ModalRouteProps) {
  if (presentation === 'transparent') {
    return <div className="ui-modal-transparent">{children}</div>;
  }
  if (fullScreen) {
    return (
      <div className="ui-modal-fullscreen" role="dialog" aria-modal="true">
        {children}
      </div>
    );
  }
  return (
    <div data-modal-overlay="true" className="ui-modal-overlay">
      <div data-modal-route="true" className="ui-modal-card" role="dialog" aria-modal="true">
        <div className="ui-modal-content" style={{ maxWidth: maxContentWidth }}>
          {children}
        </div>
      </div>
    </div>
  );
}

/** Closes the current modal: back when the page has history, else to the schedule. */
export function useCloseModal(): () => void {
  const navigate = useNavigate();
  return useCallback(() => {
    const state = window.history.state as { idx?: number } | null;
    if (state && typeof state.idx === 'number' && state.idx > 0) navigate(-1);
    else navigate('/', { replace: true });
  }, [navigate]);
}
