import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { Icon } from '@/core/ui/Icon';
import './SplitSignInLayout.css';

/** The product name is shown as it is in every language. */
const PRODUCT_NAME = 'Veltra Academy';
export const TAGLINE_INTERVAL_MS = 4000;
export const TAGLINE_SWAP_DELAY_MS = 800;
const TAGLINE_COUNT = 3;

function useRotatingTagline(): { index: number; visible: boolean } {
  const [index, setIndex] = useState(0);
  const [visible, setVisible] = useState(true);
  useEffect(() => {
    let swap: ReturnType<typeof setTimeout> | undefined;
    const interval = setInterval(() => {
      setVisible(false);
      swap = setTimeout(() => {
        setIndex((current) => (current + 1) % TAGLINE_COUNT);
        setVisible(true);
      }, TAGLINE_SWAP_DELAY_MS);
    }, TAGLINE_INTERVAL_MS);
    return () => {
      clearInterval(interval);
      clearTimeout(swap);
    };
  }, []);
  return { index, visible };
}

function Tagline() {
  const { t } = useTranslation();
  const { index, visible } = useRotatingTagline();
  // Literal keys so the catalogue check sees each one.
  const taglines = [t('auth:splitPanel.loginTagline1'), t('auth:splitPanel.loginTagline2'), t('auth:splitPanel.loginTagline3')];
  return (
    <p className={`signin-split__tagline${visible ? '' : ' signin-split__tagline--hidden'}`} aria-live="polite" data-tagline={index}>
      {taglines[index]}
    </p>
  );
}

interface SplitSignInLayoutProps {
  children: ReactNode;
  /** Width limit of the content column. */
  maxContentWidth?: number;
}

/** Sign-in screens: a branded panel beside the form on wide windows, the form alone on narrow ones. */
export function SplitSignInLayout({ children, maxContentWidth = 640 }: SplitSignInLayoutProps) {
  const mode = useLayoutMode();
  const content = (
    <div className="signin-split__content">
      <div className="signin-split__inner" style={{ maxWidth: maxContentWidth }}>
        {children}
      </div>
    </div>
  );
  if (mode === 'mobile') return <div className="signin-split signin-split--mobile">{content}</div>;
  return (
    <div className="signin-split">
      <aside className="signin-split__panel">
        <div className="signin-split__overlay" />
        <div className="signin-split__brand">
          <div className="signin-split__app-icon" aria-hidden="true">
            <Icon name="school-outline" size={40} />
          </div>
          <h1 className="signin-split__name">{PRODUCT_NAME}</h1>
          <Tagline />
        </div>
      </aside>
      {content}
    </div>
  );
}
