import { useCallback, useEffect, useRef } from 'react';
import type { ScrollTarget } from '@/features/training/classes/page/pageParams';

const SCROLL_DELAY_MS = 300;

function scrollToCard(target: ScrollTarget): void {
  document.querySelector(`[data-card="${target}"]`)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

/**
 * Scrolls to the card the page was opened for, once, a moment after the class
 * has loaded; returns the scroll for the hero's counts.
 */
export function useScrollToCardOnce(target: ScrollTarget | null, loaded: boolean): (target: ScrollTarget) => void {
  const done = useRef(false);
  useEffect(() => {
    if (!target || !loaded || done.current) return;
    const timer = window.setTimeout(() => {
      done.current = true;
      scrollToCard(target);
    }, SCROLL_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [target, loaded]);
  return useCallback((wanted: ScrollTarget) => scrollToCard(wanted), []);
}
