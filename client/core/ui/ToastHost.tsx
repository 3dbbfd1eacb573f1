import { Icon } from '@/core/ui/Icon';
import { useToastStore, type ToastType } from '@/core/ui/toastStore';

const ICONS: Record<ToastType, string> = {
  success: 'checkmark-circle',
  error: 'close-circle',
  info: 'information-circle',
};

/** The page's one toast host, above every screen. */
export function ToastHost() {
  const toasts = useToastStore((state) => state.toasts);
  const hide = useToastStore((state) => state.hide);
  if (toasts.length === 0) return null;
  return (
    <div className="ui-toasts" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={`ui-toast ui-toast--${toast.type}`} role="status" onClick={() => hide(toast.id)}>
          <Icon name={ICONS[toast.type]} size={24} />
          <div className="ui-toast__text">
            <p className="ui-toast__title">{toast.title}</p>
            {toast.message && <p className="ui-toast__message">{toast.message}</p>}
          </div>
        </div>
      ))}
    </div>
  );
}
