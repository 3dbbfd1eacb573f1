import { create } from 'zustand';
import type { AlertButton } from '@/core/api/alertPresenter';
import { translate } from '@/core/i18n/i18n';

export type DialogButtonStyle = 'default' | 'cancel' | 'destructive';

export interface DialogButton extends AlertButton {
  style?: DialogButtonStyle;
}

export interface DialogRequest {
  id: number;
  title: string;
  message: string;
  buttons: DialogButton[];
}

interface AlertState {
  queue: DialogRequest[];
  push: (title: string, message: string, buttons: DialogButton[]) => void;
  /** Closes the front dialog and runs the chosen button's action. */
  answer: (button: DialogButton | undefined) => void;
}

let nextId = 1;

export const useAlertStore = create<AlertState>()((set, get) => ({
  queue: [],
  push: (title, message, buttons) => {
    const safeButtons = buttons.length > 0 ? buttons : [{ text: translate('common:buttons.ok') }];
    set({ queue: [...get().queue, { id: nextId++, title, message, buttons: safeButtons }] });
  },
  answer: (button) => {
    set({ queue: get().queue.slice(1) });
    button?.onPress?.();
  },
}));

/** The presenter the client core calls for every alert. */
export function presentAlert(title: string, message: string, buttons: AlertButton[]): void {
  useAlertStore.getState().push(title, message, buttons);
}

export interface ConfirmOptions {
  confirmText: string;
  cancelText: string;
  destructive?: boolean;
}

/** Asks a yes/no question in the themed dialog; true when confirmed. */
export function confirmDialog(title: string, message: string, options: ConfirmOptions): Promise<boolean> {
  return new Promise((resolve) => {
    useAlertStore.getState().push(title, message, [
      { text: options.cancelText, style: 'cancel', onPress: () => resolve(false) },
      { text: options.confirmText, style: options.destructive ? 'destructive' : 'default', onPress: () => resolve(true) },
    ]);
  });
}
