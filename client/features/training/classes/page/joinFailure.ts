// How the class page reports a refused join.
import { isApiError } from '@/core/api/apiError';
import { translate } from '@/core/i18n/i18n';
import { hasScreen } from '@/core/routing/screenRegistry';
import { presentAlert, type DialogButton } from '@/core/ui/alertStore';
import { showMutationError } from '@/core/ui/mutationError';

export type JoinFailure = 'academy_inactive' | 'subscription_code' | 'subscription_message' | 'other';

/** An older answer's code, inside its details. */
function codeOf(errors: unknown): string | undefined {
  if (typeof errors !== 'object' || errors === null) return undefined;
  const code = (errors as Record<string, unknown>).code;
  return typeof code === 'string' ? code : undefined;
}

/** Which answer a refused join gets, in the order the checks are made. */
export function describeJoinFailure(error: unknown): JoinFailure {
  if (!isApiError(error)) return 'other';
  const code = error.code ?? codeOf(error.errors);
  if (error.status === 403 && code === 'academy_subscription_required') return 'academy_inactive';
  if (error.status === 403 && code === 'subscription_required') return 'subscription_code';
  if (error.message.toLowerCase().includes('subscription')) return 'subscription_message';
  return 'other';
}

/** Alerts or toasts the refusal; `openProducts` is offered once the product screen exists. */
export function showJoinFailure(error: unknown, openProducts: () => void): void {
  const failure = describeJoinFailure(error);
  const ok: DialogButton = { text: translate('common:buttons.ok') };
  const products = hasScreen('/products');
  const withProducts = (label: string): DialogButton[] =>
    products ? [{ text: translate('common:buttons.cancel'), style: 'cancel' }, { text: label, onPress: openProducts }] : [ok];
  if (failure === 'academy_inactive') {
    presentAlert(translate('errors:subscription.academyInactive.title'), translate('errors:subscription.academyInactive.message'), [ok]);
  } else if (failure === 'subscription_code') {
    presentAlert(
      translate('errors:subscription.subscriptionRequired.title'),
      translate('errors:subscription.subscriptionRequired.message'),
      withProducts(translate('errors:subscription.buttons.viewSubscriptions')),
    );
  } else if (failure === 'subscription_message') {
    presentAlert(
      translate('classes:courseActions.subscriptionRequired.title'),
      translate('classes:courseActions.subscriptionRequired.message'),
      withProducts(translate('classes:courseActions.subscriptionRequired.viewSubscriptions')),
    );
  } else {
    showMutationError(error, { title: translate('classes:courseActions.join.errorTitle') });
  }
}
