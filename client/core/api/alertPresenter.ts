export interface AlertButton {
  text: string;
  onPress?: () => void;
}

export type AlertPresenter = (title: string, message: string, buttons: AlertButton[]) => void;

// Until the shell installs its themed dialog, fall back to the page's own.
const nativeAlert: AlertPresenter = (title, message, buttons) => {
  if (typeof window !== 'undefined' && typeof window.alert === 'function') {
    window.alert(`${title}\n\n${message}`);
  }
  buttons[0]?.onPress?.();
};

let presenter: AlertPresenter = nativeAlert;

export function setAlertPresenter(next: AlertPresenter | null): void {
  presenter = next ?? nativeAlert;
}

export function showAlert(title: string, message: string, buttons: AlertButton[]): void {
  presenter(title, message, buttons);
}
