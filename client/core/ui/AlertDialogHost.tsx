import { useEffect, useRef } from 'react';
import { setAlertPresenter } from '@/core/api/alertPresenter';
import { presentAlert, useAlertStore, type DialogButton } from '@/core/ui/alertStore';

/** Shows the client's alerts in the theme's colours, one at a time. */
export function AlertDialogHost() {
  const current = useAlertStore((state) => state.queue[0]);
  const answer = useAlertStore((state) => state.answer);

  useEffect(() => {
    setAlertPresenter(presentAlert);
    return () => setAlertPresenter(null);
  }, []);

  // The dialog takes the focus (its cancel button, else its first) and gives it back when answered.
  const dialog = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!current) return;
    const opener = document.activeElement as HTMLElement | null;
    const buttons = dialog.current?.querySelectorAll<HTMLButtonElement>('button');
    const cancelIndex = current.buttons.findIndex((button) => button.style === 'cancel');
    buttons?.[Math.max(0, cancelIndex)]?.focus();
    return () => {
      if (opener && opener.isConnected) opener.focus();
    };
  }, [current]);

  useEffect(() => {
    if (!current) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      const cancel = current.buttons.find((button) => button.style === 'cancel');
      answer(cancel ?? (current.buttons.length === 1 ? current.buttons[0] : undefined));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [current, answer]);

  if (!current) return null;
  return (
    <div className="ui-dialog-backdrop">
      <div ref={dialog} className="ui-dialog" role="alertdialog" aria-modal="true" aria-labelledby={`dialog-${current.id}-title`}>
        <h2 id={`dialog-${current.id}-title`} className="ui-dialog__title">
          {current.title}
        </h2>
        {current.message !== '' && <p className="ui-dialog__message">{current.message}</p>}
        <div className="ui-dialog__buttons">
          {current.buttons.map((button: DialogButton, index) => (
            <button
              key={index}
              type="button"
              className={`ui-dialog__button ui-dialog__button--${button.style ?? 'default'}`}
              onClick={() => answer(button)}
            >
              {button.text}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
