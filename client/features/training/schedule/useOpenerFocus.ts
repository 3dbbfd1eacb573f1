import { useEffect, type RefObject } from 'react';
import { takeOpener } from '@/features/training/classes/page/pageOpener';

function findOpener(container: HTMLElement, key: string): HTMLElement | undefined {
  return Array.from(container.querySelectorAll<HTMLElement>('[data-opener]')).find((element) => element.dataset.opener === key);
}

/**
 * Back on the schedule after the class page closed: focus goes to the box or
 * item that opened it. The views may draw it only once their data is read, so
 * the container is watched until it appears, the user acts first, or the
 * schedule goes away.
 */
export function useOpenerFocus(containerRef: RefObject<HTMLElement | null>, ready: boolean): void {
  useEffect(() => {
    const container = containerRef.current;
    if (!ready || !container) return;
    const key = takeOpener();
    if (key === null) return;
    const tryFocus = (): boolean => {
      const element = findOpener(container, key);
      element?.focus();
      return element !== undefined;
    };
    if (tryFocus()) return;
    const observer = new MutationObserver(() => {
      if (tryFocus()) stop();
    });
    const stop = () => {
      observer.disconnect();
      document.removeEventListener('pointerdown', stop, true);
      document.removeEventListener('keydown', stop, true);
    };
    observer.observe(container, { childList: true, subtree: true });
    document.addEventListener('pointerdown', stop, true);
    document.addEventListener('keydown', stop, true);
    return stop;
  }, [containerRef, ready]);
}
