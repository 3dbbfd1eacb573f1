// Joining a class or an occurrence from a schedule row: ask, store the
// occurrence first when needed, join, and say how it went.
import { isApiError } from '@/core/api/apiError';
import { translate } from '@/core/i18n/i18n';
import { hasScreen } from '@/core/routing/screenRegistry';
import { confirmDialog, presentAlert, type DialogButton } from '@/core/ui/alertStore';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { isOccurrence, isStoredClass } from '@/features/training/classes/recurrence/scheduleItems';
import type { ClassRecord, ScheduleItem } from '@/features/training/classes/recurrence/types';

/** The writes a join needs, as the row's hooks provide them. */
export interface JoinWrites {
  materialise: (variables: { academyId: number; ruleId: number; classDate: string }) => Promise<ClassRecord>;
  join: (variables: { classId: number }) => Promise<unknown>;
  openProducts: () => void;
}

export type JoinOutcome = 'joined' | 'declined' | 'refused';

/** The service's error code: the answer's `code`, else `errors.code` as a text or the first of a list. */
export function errorCodeOf(error: unknown): string | undefined {
  if (!isApiError(error)) return undefined;
  if (error.code) return error.code;
  if (typeof error.errors !== 'object' || error.errors === null) return undefined;
  const code = (error.errors as Record<string, unknown>).code;
  if (typeof code === 'string') return code;
  return Array.isArray(code) && typeof code[0] === 'string' ? code[0] : undefined;
}

const ok = (): DialogButton => ({ text: translate('common:buttons.ok') });

/** A refused join: the academy's or the class's subscription alert for those 403s, else a toast with the service's message. */
export function showListJoinFailure(error: unknown, openProducts: () => void): void {
  const code = isApiError(error) && error.status === 403 ? errorCodeOf(error) : undefined;
  if (code === 'academy_subscription_required') {
    presentAlert(translate('errors:subscription.academyInactive.title'), translate('errors:subscription.academyInactive.message'), [ok()]);
  } else if (code === 'subscription_required') {
    const buttons: DialogButton[] = hasScreen('/products')
      ? [{ text: translate('common:buttons.cancel'), style: 'cancel' }, { text: translate('errors:subscription.buttons.viewSubscriptions'), onPress: openProducts }]
      : [ok()];
    presentAlert(translate('errors:subscription.subscriptionRequired.title'), translate('errors:subscription.subscriptionRequired.message'), buttons);
  } else {
    showMutationError(error, { title: translate('classes:classItem.errors.joinFailedTitle') });
  }
}

export async function joinFromList(item: ScheduleItem, viewerId: number | null | undefined, academyId: number, writes: JoinWrites): Promise<JoinOutcome> {
  if (viewerId === null || viewerId === undefined) {
    presentAlert(translate('classes:classItem.alerts.loginRequired.title'), translate('classes:classItem.alerts.loginRequired.message'), [ok()]);
    return 'refused';
  }
  const occurrence = isOccurrence(item);
  if (occurrence && (item.recurrence_rule_id === undefined || !item.start_date)) {
    showToast({ type: 'error', title: translate('classes:classItem.errors.missingInfo') });
    return 'refused';
  }
  if (!occurrence && !isStoredClass(item)) {
    showToast({ type: 'error', title: translate('classes:classItem.errors.unavailable') });
    return 'refused';
  }
  const confirmed = await confirmDialog(translate('classes:classItem.alerts.join.title'), translate('classes:classItem.alerts.join.message'), {
    cancelText: translate('common:buttons.cancel'),
    confirmText: translate('common:buttons.confirm'),
  });
  if (!confirmed) return 'declined';

  let classId: number;
  if (occurrence) {
    try {
      const stored = await writes.materialise({ academyId, ruleId: item.recurrence_rule_id!, classDate: item.start_date });
      classId = stored.id;
    } catch (error) {
      showMutationError(error, { title: translate('classes:classItem.errors.createFailedTitle') });
      return 'refused';
    }
  } else {
    classId = item.id;
  }
  try {
    await writes.join({ classId });
  } catch (error) {
    showListJoinFailure(error, writes.openProducts);
    return 'refused';
  }
  showToast({ type: 'success', title: translate('classes:classItem.success.joined') });
  return 'joined';
}
