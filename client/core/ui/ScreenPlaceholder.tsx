/**
 * An empty box on the theme background that stands in for a screen not ready
 * to show yet (its code is loading, or the session is being restored).
 */
export function ScreenPlaceholder() {
  return <div className="screen-fallback" aria-busy="true" data-testid="screen-loading" />;
}
