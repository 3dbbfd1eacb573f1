import { useEffect, useRef, type ReactNode } from 'react';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { ScreenOutlet } from '@/core/shell/ScreenFallback';

interface OwnerSplitLayoutProps {
  /** The owner side menu; the owner area supplies it. */
  menu?: ReactNode;
}

/**
 * The owner area: on tablet and desktop the side menu stands beside the
 * content, which scrolls by itself and keeps wheel turns from reaching the
 * page; on mobile the content alone.
 */
export function OwnerSplitLayout({ menu }: OwnerSplitLayoutProps) {
  const mode = useLayoutMode();
  const contentRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const content = contentRef.current;
    if (mode === 'mobile' || !content) return;
    const stop = (event: WheelEvent) => event.stopPropagation();
    content.addEventListener('wheel', stop);
    return () => content.removeEventListener('wheel', stop);
  }, [mode]);

  if (mode === 'mobile' || !menu) {
    return (
      <div className="owner-split__content owner-split__content--alone">
        <ScreenOutlet />
      </div>
    );
  }
  return (
    <div className="owner-split" data-testid="owner-split">
      <aside className="owner-split__menu" data-scroll-isolated="true">
        {menu}
      </aside>
      <div ref={contentRef} className="owner-split__content" data-scroll-isolated="true">
        <ScreenOutlet />
      </div>
    </div>
  );
}
