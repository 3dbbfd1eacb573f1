import { isApiError } from '@/core/api/apiError';
import { translate } from '@/core/i18n/i18n';
import { presentAlert } from '@/core/ui/alertStore';
import { showToast } from '@/core/ui/toastStore';

/**
 * The per-field messages of a refused form, in the service's shape
 * `{ field: [message, …] }`. Other shapes (an error code, say) are not for
 * users and are left out.
 */
function fieldMessagesOf(errors: unknown): string[] {
  if (typeof errors !== 'object' || errors === null || Array.isArray(errors)) return [];
  return Object.values(errors).flatMap((messages: unknown) =>
    Array.isArray(messages) ? messages.filter((message): message is string => typeof message === 'string' && message !== '') : [],
  );
}

/**
 * What a user reads about a failed write: the service's message (already made
 * readable by the API client, network and time-out failures included), then
 * each field's message on its own line. Undefined when the failure did not
 * come from the service.
 */
export function mutationErrorText(error: unknown): string | undefined {
  if (!isApiError(error)) return undefined;
  const lines = [error.message, ...fieldMessagesOf(error.errors)].filter((line) => line !== '');
  const unique = [...new Set(lines)];
  return unique.length > 0 ? unique.join('\n') : undefined;
}

export interface MutationErrorDisplay {
  /** The toast's or alert's title, written for the action that failed. */
  title: string;
  /** The text when the failure carries none of its own. */
  fallback?: string;
  /** A toast (the default) or an alert with an OK button. */
  as?: 'toast' | 'alert';
}

/** Shows a failed write the way the screens do: an error toast or an alert. */
export function showMutationError(error: unknown, display: MutationErrorDisplay): void {
  const message = mutationErrorText(error) ?? display.fallback;
  if (display.as === 'alert') {
    presentAlert(display.title, message ?? '', [{ text: translate('common:buttons.ok') }]);
    return;
  }
  showToast({ type: 'error', title: display.title, message });
}
