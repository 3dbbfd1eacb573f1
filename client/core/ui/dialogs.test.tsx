import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { showAlert } from '@/core/api/alertPresenter';
import { AlertDialogHost } from '@/core/ui/AlertDialogHost';
import { BottomSheet } from '@/core/ui/BottomSheet';
import { confirmDialog, useAlertStore } from '@/core/ui/alertStore';
import { ToastHost } from '@/core/ui/ToastHost';
import { showToast, useToastStore } from '@/core/ui/toastStore';

afterEach(() => {
  cleanup();
  useAlertStore.setState({ queue: [] });
  useToastStore.setState({ toasts: [] });
  vi.useRealTimers();
});

describe('themed alert dialog', () => {
  it('takes over the client core alerts and shows them one after the other', () => {
    render(<AlertDialogHost />);
    const first = vi.fn();
    act(() => {
      showAlert('Session expired', 'Please sign in again.', [{ text: 'OK', onPress: first }]);
      showAlert('Second', '', [{ text: 'Fine' }]);
    });
    expect(screen.getByRole('alertdialog').textContent).toContain('Session expired');
    fireEvent.click(screen.getByText('OK'));
    expect(first).toHaveBeenCalledOnce();
    expect(screen.getByRole('alertdialog').textContent).toContain('Second');
    fireEvent.click(screen.getByText('Fine'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it.each([
    ['the confirm button', 'Delete', true],
    ['the cancel button', 'Cancel', false],
  ])('confirmation answered by %s', async (_name, button, answer) => {
    render(<AlertDialogHost />);
    let result: Promise<boolean> = Promise.resolve(!answer);
    act(() => {
      result = confirmDialog('Delete the saved session', 'Sure?', { confirmText: 'Delete', cancelText: 'Cancel', destructive: true });
    });
    fireEvent.click(screen.getByText(button));
    await expect(result).resolves.toBe(answer);
  });

  it('Escape answers with the cancel button', async () => {
    render(<AlertDialogHost />);
    let result: Promise<boolean> = Promise.resolve(true);
    act(() => {
      result = confirmDialog('Clear', 'Sure?', { confirmText: 'Yes', cancelText: 'No' });
    });
    fireEvent.keyDown(window, { key: 'Escape' });
    await expect(result).resolves.toBe(false);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('takes the focus onto its cancel button and gives it back to the opener once answered', async () => {
    render(
      <>
        <button type="button">More</button>
        <AlertDialogHost />
      </>,
    );
    const opener = screen.getByText('More');
    opener.focus();
    let result: Promise<boolean> = Promise.resolve(true);
    act(() => {
      result = confirmDialog('Cancel the class', 'Sure?', { confirmText: 'Yes', cancelText: 'No' });
    });
    expect(document.activeElement).toBe(screen.getByText('No'));
    act(() => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    await expect(result).resolves.toBe(false);
    expect(document.activeElement).toBe(opener);
  });
});

describe('bottom sheet', () => {
  it('keeps Tab and Shift+Tab inside itself', () => {
    render(
      <>
        <button type="button">Behind</button>
        <BottomSheet open onClose={() => {}} title="Actions">
          <button type="button">First</button>
          <button type="button">Last</button>
        </BottomSheet>
      </>,
    );
    const [first, last] = [screen.getByText('First'), screen.getByText('Last')];
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
  });
});

describe('toasts', () => {
  it('shows each kind with its title and message for the given time', () => {
    vi.useFakeTimers();
    render(<ToastHost />);
    act(() => {
      showToast({ type: 'success', title: 'MFA enabled', message: 'Two-factor authentication is now active', visibilityTime: 3000 });
      showToast({ type: 'error', title: 'Failed', visibilityTime: 1000 });
    });
    const toasts = () => screen.queryAllByRole('status').map((node) => node.className);
    expect(toasts()).toEqual(['ui-toast ui-toast--success', 'ui-toast ui-toast--error']);
    expect(screen.getByText('Two-factor authentication is now active')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(toasts()).toEqual(['ui-toast ui-toast--success']);
    act(() => vi.advanceTimersByTime(2000));
    expect(toasts()).toEqual([]);
  });
});
