import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as currentUser from '@/core/auth/currentUser';
import { useProfileReload } from './useProfileReload';

describe('rereading the user from the schedule tab', () => {
  afterEach(() => vi.restoreAllMocks());

  it('rereads when shown and on each return of focus, and stops once the tab is gone', async () => {
    const reload = vi.spyOn(currentUser, 'reloadCurrentUser').mockResolvedValue();
    const { unmount } = renderHook(() => useProfileReload());
    expect(reload).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event('focus'));
    expect(reload).toHaveBeenCalledTimes(2);
    unmount();
    window.dispatchEvent(new Event('focus'));
    expect(reload).toHaveBeenCalledTimes(2);
  });

  it('keeps the schedule when the reread fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(currentUser, 'reloadCurrentUser').mockRejectedValue(new Error('offline'));
    renderHook(() => useProfileReload());
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
  });
});
