// The class page's writes: join, leave, cancel, reactivate and removing an
// assistant, each asked first and reported with the page's texts.
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { confirmDialog } from '@/core/ui/alertStore';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import {
  useCancelClass,
  useJoinClass,
  useLeaveClass,
  useReactivateClass,
  useRemoveAssistant,
} from '@/features/training/classes/api/classMutations';
import type { ClassRecord } from '@/features/training/classes/api/types';
import type { Person } from '@/features/training/classes/page/classPageData';
import { showJoinFailure } from '@/features/training/classes/page/joinFailure';
import type { EnrollmentStatus } from '@/features/training/classes/page/pageStatus';

/** Runs an asked action and puts the keyboard focus back where it was (dialogs take it away). */
async function keepingFocus(action: () => Promise<void>): Promise<void> {
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  try {
    await action();
  } finally {
    if (opener?.isConnected) opener.focus();
  }
}

export function useClassPageActions(record: ClassRecord | undefined, academyId: number) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const join = useJoinClass();
  const leave = useLeaveClass();
  const cancel = useCancelClass();
  const reactivate = useReactivateClass();
  const removeAssistant = useRemoveAssistant();
  const classId = record?.id ?? 0;
  const title = typeof record?.title === 'string' && record.title !== '' ? record.title : t('classes:courseData.defaultTitle');

  const ask = (title: string, message: string, confirmText: string, destructive: boolean) =>
    confirmDialog(title, message, { cancelText: t('common:buttons.back'), confirmText, destructive });

  const joinClass = (status: EnrollmentStatus) =>
    keepingFocus(async () => {
      if (status === 'not_authenticated') {
        const signIn = await confirmDialog(t('classes:courseActions.authRequired.title'), t('classes:courseActions.authRequired.message'), {
          cancelText: t('common:buttons.cancel'),
          confirmText: t('auth:login.submit'),
        });
        if (signIn) navigate('/login');
        return;
      }
      if (status !== 'can_enroll') return;
      if (!record) {
        showToast({ type: 'error', title: t('classes:courseActions.join.errorTitle'), message: t('classes:courseActions.join.unavailableMessage') });
        return;
      }
      const confirmed = await confirmDialog(t('classes:courseActions.join.title'), t('classes:courseActions.join.message'), {
        cancelText: t('common:buttons.cancel'),
        confirmText: t('common:buttons.confirm'),
      });
      if (!confirmed) return;
      try {
        await join.mutateAsync({ classId });
        showToast({ type: 'success', title: t('classes:courseActions.join.success') });
      } catch (error) {
        showJoinFailure(error, () => navigate('/products'));
      }
    });

  const leaveClass = () =>
    keepingFocus(async () => {
      if (!record) {
        showToast({
          type: 'error',
          title: t('classes:courseActions.leave.missingInfoTitle'),
          message: t('classes:courseActions.leave.missingInfoMessage'),
        });
        return;
      }
      if (!(await ask(t('classes:courseActions.leave.title'), t('classes:courseActions.leave.message'), t('classes:courseActions.leave.confirm'), true))) return;
      try {
        await leave.mutateAsync({ classId });
        showToast({ type: 'success', title: t('classes:courseActions.leave.success') });
      } catch (error) {
        showMutationError(error, { title: t('classes:courseActions.leave.errorTitle') });
      }
    });

  const cancelClass = () =>
    keepingFocus(async () => {
      if (!record || !(await ask(t('classes:courseActions.cancel.title'), t('classes:courseActions.cancel.message', { title }), t('classes:courseActions.cancel.confirm'), true))) return;
      try {
        await cancel.mutateAsync({ academyId, classId, reason: t('classes:courseActions.cancel.reason') });
        showToast({ type: 'success', title: t('classes:courseActions.cancel.success') });
      } catch (error) {
        showMutationError(error, { title: t('common:errors.title'), fallback: t('classes:courseActions.cancel.errorMessage') });
      }
    });

  const reactivateClass = () =>
    keepingFocus(async () => {
      const message = t('classes:courseActions.reactivate.message', { title });
      if (!record || !(await ask(t('classes:courseActions.reactivate.title'), message, t('classes:courseActions.reactivate.confirm'), false))) return;
      try {
        await reactivate.mutateAsync({ academyId, classId });
        showToast({ type: 'success', title: t('classes:courseActions.reactivate.success') });
      } catch (error) {
        showMutationError(error, { title: t('common:errors.title'), fallback: t('classes:courseActions.reactivate.errorMessage') });
      }
    });

  const removeAssistantOf = (person: Person) =>
    keepingFocus(async () => {
      const values = { firstName: person.firstName, lastName: person.lastName };
      const title = t('classes:courseActions.removeAssistant.title');
      if (!record || !(await ask(title, t('classes:courseActions.removeAssistant.message', values), t('common:buttons.confirm'), true))) return;
      try {
        await removeAssistant.mutateAsync({ classId, userId: person.id });
        showToast({ type: 'success', title: t('classes:courseActions.removeAssistant.success') });
      } catch (error) {
        showMutationError(error, { title: t('classes:courseActions.removeAssistant.errorTitle') });
      }
    });

  return {
    joinClass,
    leaveClass,
    cancelClass,
    reactivateClass,
    removeAssistantOf,
    joining: join.isPending,
    leaving: leave.isPending,
    canceling: cancel.isPending,
    reactivating: reactivate.isPending,
  };
}
