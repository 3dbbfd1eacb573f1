import { memo, type ReactNode } from 'react';

/** Draws its children again only while active: hidden, it keeps what it last drew. */
const Frozen = memo(
  function Frozen({ children }: { active: boolean; children: ReactNode }) {
    return children;
  },
  (_previous, next) => !next.active,
);

/**
 * A view kept in the page once shown: switching away hides it, switching
 * back shows it without building it again. Hidden by `content-visibility`,
 * which keeps its styles and layout and takes its contents out of the tab
 * order (`inert` would restyle the whole view on every switch).
 */
export function KeptPane({ active, children }: { active: boolean; children: ReactNode }) {
  return (
    <div className={active ? 'agenda__pane' : 'agenda__pane agenda__pane--hidden'} aria-hidden={!active || undefined}>
      <Frozen active={active}>{children}</Frozen>
    </div>
  );
}
