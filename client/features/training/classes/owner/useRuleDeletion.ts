import { useTranslation } from 'react-i18next';
import { confirmDialog } from '@/core/ui/alertStore';
import { showMutationError } from '@/core/ui/mutationError';
import { useDeleteRule } from '@/features/training/classes/api/classMutations';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

/** Deleting a rule takes its future classes with it: the owner is asked twice before anything is sent. */
export function useRuleDeletion(academyId: number | null): (rule: RecurrenceRule) => Promise<void> {
  const { t } = useTranslation();
  const deleteRule = useDeleteRule();
  return async (rule) => {
    if (academyId === null || typeof rule.id !== 'number') return;
    const first = await confirmDialog(
      t('owner:recurrenceRuleCard.deleteAlert.title'),
      t('owner:recurrenceRuleCard.deleteAlert.message', { title: rule.title ?? '' }),
      { cancelText: t('owner:recurrenceRuleCard.deleteAlert.cancel'), confirmText: t('owner:recurrenceRuleCard.deleteAlert.continue') },
    );
    if (!first) return;
    const final = await confirmDialog(t('owner:recurrenceRuleCard.deleteAlert.finalTitle'), t('owner:recurrenceRuleCard.deleteAlert.finalMessage'), {
      cancelText: t('owner:recurrenceRuleCard.deleteAlert.cancel'),
      confirmText: t('owner:recurrenceRuleCard.deleteAlert.confirmDelete'),
      destructive: true,
    });
    if (!final) return;
    try {
      // The rule lists are refreshed by the mutation once the service answers.
      await deleteRule.mutateAsync({ academyId, ruleId: rule.id });
    } catch (error) {
      showMutationError(error, { title: t('common:errors.title'), fallback: t('owner:recurrenceRuleCard.deleteAlert.error'), as: 'alert' });
    }
  };
}
