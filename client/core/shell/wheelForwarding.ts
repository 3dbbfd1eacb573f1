// Wheel turns over a part of the content area that cannot scroll (a header,
// the padding beside a narrow column) still scroll the screen's list.

function scrollsVertically(element: Element): boolean {
  const overflowY = window.getComputedStyle(element).overflowY;
  return (overflowY === 'auto' || overflowY === 'scroll') && element.scrollHeight > element.clientHeight;
}

/** True when the target or one of its ancestors inside `root` can scroll itself. */
export function canTargetScroll(root: Element, target: Element | null): boolean {
  for (let node = target; node && node !== root; node = node.parentElement) {
    if (scrollsVertically(node)) return true;
  }
  return false;
}

/** The first descendant of `root`, in document order, that scrolls vertically. */
export function findScrollableDescendant(root: Element): HTMLElement | null {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node instanceof HTMLElement && scrollsVertically(node)) return node;
  }
  return null;
}

/** Scrolls the first scrollable descendant by the wheel's delta; true when the wheel was taken. */
export function forwardWheel(root: Element, target: Element | null, deltaY: number): boolean {
  if (canTargetScroll(root, target)) return false;
  const scroller = findScrollableDescendant(root);
  if (!scroller) return false;
  const max = scroller.scrollHeight - scroller.clientHeight;
  scroller.scrollTop = Math.max(0, Math.min(max, scroller.scrollTop + deltaY));
  return true;
}

/** Installs forwarding on the content area; returns the remover. */
export function installWheelForwarding(root: HTMLElement): () => void {
  const onWheel = (event: WheelEvent) => {
    if (forwardWheel(root, event.target instanceof Element ? event.target : null, event.deltaY)) event.preventDefault();
  };
  // Not passive: the page itself must not scroll when the wheel was taken.
  root.addEventListener('wheel', onWheel, { passive: false });
  return () => root.removeEventListener('wheel', onWheel);
}
