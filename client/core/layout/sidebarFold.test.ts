import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useFoldSidebarForTable, useSidebarStore } from '@/core/layout/sidebarState';

function at(width: number, collapsed: boolean) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  useSidebarStore.setState({ collapsed });
}

describe('a wide table folds the sidebar', () => {
  afterEach(() => useSidebarStore.setState({ collapsed: false }));

  it.each([
    { width: 1400, active: true, collapsed: false, after: true },
    { width: 1534, active: true, collapsed: false, after: true },
    { width: 1535, active: true, collapsed: false, after: false },
    { width: 1400, active: false, collapsed: false, after: false },
    { width: 1400, active: true, collapsed: true, after: true },
  ])('width $width, table shown $active, collapsed $collapsed → $after', ({ width, active, collapsed, after }) => {
    at(width, collapsed);
    renderHook(() => useFoldSidebarForTable(active));
    expect(useSidebarStore.getState().collapsed).toBe(after);
  });

  it('folds once: expanding it again while the table stays is left alone', () => {
    at(1400, false);
    const { rerender } = renderHook(() => useFoldSidebarForTable(true));
    useSidebarStore.getState().setCollapsed(false);
    rerender();
    expect(useSidebarStore.getState().collapsed).toBe(false);
  });
});
