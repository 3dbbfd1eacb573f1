import { useEffect, type RefObject } from 'react';
import { takeOpener } from '@/features/training/classes/page/pageOpener';

/** The opener shown for the key: a view kept hidden in the page (`aria-hidden`) may carry one too. */
function findOpener(container: HTMLElement, key: string): HTMLElement | undefined {
  return Array.from(container.querySelectorAll<HTMLElement>('[data-opener]')).find(
    (element) => element.dataset.opener === key && element.closest('[aria-hidden="true"]') === null,
  );
}

/**
 * Back on the schedule after the class page closed: focus goes to the box or
 * item that opened it. The views may draw it only once their data is read, so
 * the container is watched until it appears (or an existing node takes its
 * key), the user acts first, or the schedule goes away.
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
      return element !== undefined && document.activeElement === element;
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
    // Views reuse their boxes' nodes: the stored class may take over an occurrence's node, changing only its key.
    observer.observe(container, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-opener'] });
    document.addEventListener('pointerdown', stop, true);
    document.addEventListener('keydown', stop, true);
    return stop;
  }, [containerRef, ready]);
}
