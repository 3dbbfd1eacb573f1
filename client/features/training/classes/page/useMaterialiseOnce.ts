import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { queryClient } from '@/core/api/queryClient';
import { showMutationError } from '@/core/ui/mutationError';
import { invalidateAfterRuleChange } from '@/features/training/classes/api/classCache';
import { classesApi } from '@/features/training/classes/api/classesApi';
import { classKeys } from '@/features/training/classes/api/classKeys';
import type { ClassRecord } from '@/features/training/classes/api/types';
import { openerStored } from '@/features/training/classes/page/pageOpener';
import { storedPagePath, type OccurrenceParams, type ScrollTarget } from '@/features/training/classes/page/pageParams';

// One call per occurrence, even when the page is drawn twice before it answers.
const running = new Map<string, Promise<ClassRecord>>();

function materialiseShared(occurrence: OccurrenceParams): Promise<ClassRecord> {
  const key = `${occurrence.academyId}/${occurrence.ruleId}/${occurrence.date}`;
  let call = running.get(key);
  if (!call) {
    call = classesApi.materialise(occurrence.academyId, occurrence.ruleId, occurrence.date).finally(() => running.delete(key));
    running.set(key, call);
  }
  return call;
}

/**
 * Stores the occurrence the page was opened on, then swaps the page's address
 * for the stored class's (replacing it, so Back does not store it again). A
 * refusal is told with the service's message and the page goes back.
 */
export function useMaterialiseOnce(occurrence: OccurrenceParams | null, scrollTo: ScrollTarget | null, onFailure: () => void): void {
  const { t } = useTranslation();
  const navigate = useNavigate();
  useEffect(() => {
    if (!occurrence) return;
    let current = true;
    materialiseShared(occurrence).then(
      (stored) => {
        invalidateAfterRuleChange(occurrence.academyId);
        if (!current) return;
        queryClient.setQueryData(classKeys.detail(occurrence.academyId, stored.id), stored);
        openerStored(occurrence.ruleId, occurrence.date, stored.id);
        navigate(storedPagePath(stored.id, occurrence.academyId, scrollTo), { replace: true });
      },
      (error: unknown) => {
        if (!current) return;
        showMutationError(error, { title: t('classes:courseData.createErrorTitle') });
        onFailure();
      },
    );
    return () => {
      current = false;
    };
    // The occurrence is read from the address: its fields say when it changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [occurrence?.academyId, occurrence?.ruleId, occurrence?.date]);
}
