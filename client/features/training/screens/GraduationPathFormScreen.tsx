import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { presentAlert } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { SelectField } from '@/core/ui/SelectField';
import { TextField } from '@/core/ui/TextField';
import { showMutationError } from '@/core/ui/mutationError';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { usePath, usePaths, useSavePath } from '@/features/training/api/pathHooks';
import { useGrades, useGraduatableSports } from '@/features/training/api/referenceHooks';
import { CRITERION_TYPES, type CriterionType } from '@/features/training/api/types';
import {
  changeCriterionType,
  digitsOnly,
  emptyPathForm,
  formFromPath,
  gradesTakenByOtherPaths,
  newCriterion,
  PATH_NAME_MAX,
  pathInputFrom,
  validatePathForm,
  type CriterionDraft,
  type PathFormValues,
} from '@/features/training/paths/pathForm';
import '@/features/training/components/training.css';

export const CRITERION_LABEL_KEYS: Readonly<Record<CriterionType, string>> = {
  classes_attended: 'owner:graduationPaths.criterionTypes.classes_attended',
  competition_participations: 'owner:graduationPaths.criterionTypes.competition_participations',
  time_since_last_belt: 'owner:graduationPaths.criterionTypes.time_since_last_belt',
};

export function GraduationPathFormScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [params] = useSearchParams();
  const idParam = params.get('id');
  const pathId = idParam ? Number(idParam) : null;
  const academyId = useActiveAcademyId();
  const existing = usePath(academyId, pathId);
  const allPaths = usePaths(academyId);
  const { sports } = useGraduatableSports();
  const [values, setValues] = useState<PathFormValues>(emptyPathForm);
  const [loadedId, setLoadedId] = useState<number | null>(null);
  const savePath = useSavePath();
  const saving = savePath.isPending;
  const sport = sports.find((candidate) => candidate.id === values.sportId);
  const grades = useGrades(sport?.slug);
  const taken = gradesTakenByOtherPaths(allPaths.data ?? [], values.sportId, pathId);
  const errors = validatePathForm(values);
  useEscapeKey(close, !saving);

  useEffect(() => {
    if (existing.data && loadedId !== existing.data.id) {
      setValues(formFromPath(existing.data));
      setLoadedId(existing.data.id);
    }
  }, [existing.data, loadedId]);

  const change = (patch: Partial<PathFormValues>) => setValues((current) => ({ ...current, ...patch }));
  const changeCriterion = (index: number, next: CriterionDraft) =>
    setValues((current) => ({ ...current, criteria: current.criteria.map((item, at) => (at === index ? next : item)) }));

  const save = async () => {
    if (errors.length > 0 || academyId === null || saving) return;
    try {
      await savePath.mutateAsync({ academyId, pathId, input: pathInputFrom(values) });
      presentAlert(
        t('common:success.title'),
        pathId !== null ? t('owner:graduationPaths.success.updated') : t('owner:graduationPaths.success.created'),
        [{ text: t('common:buttons.ok'), onPress: close }],
      );
    } catch (error) {
      showMutationError(error, {
        title: t('common:errors.title'),
        fallback: pathId !== null ? t('owner:graduationPaths.errors.updateFailed') : t('owner:graduationPaths.errors.createFailed'),
        as: 'alert',
      });
    }
  };

  return (
    <form
      className="tr-screen"
      data-testid="path-form"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <header className="tr-header">
        <h1>{pathId !== null ? t('owner:graduationPaths.form.titleEdit') : t('owner:graduationPaths.form.titleCreate')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      <label className="tr-row tr-field" style={{ flexDirection: 'row' }}>
        <input type="checkbox" name="active" role="switch" checked={values.active} onChange={(event) => change({ active: event.target.checked })} />
        <span>{t('owner:graduationPaths.form.activeSwitch')}</span>
      </label>
      <SelectField
        id="path-sport"
        name="sportId"
        label={t('owner:graduationPaths.table.columns.sport')}
        value={values.sportId}
        options={sports.map((candidate) => ({ value: candidate.id, label: candidate.name }))}
        onChange={(value) => change({ sportId: value ? Number(value) : null, gradeId: null })}
      />
      <SelectField
        id="path-grade"
        name="gradeId"
        label={t('owner:graduationPaths.form.grade')}
        value={values.gradeId}
        options={(grades.data ?? []).map((grade) => {
          const used = taken.has(grade.id);
          return {
            value: grade.id,
            label: used ? `${grade.name} (${t('owner:graduationPaths.form.alreadyExists')})` : grade.name,
            disabled: used,
          };
        })}
        disabled={!sport}
        onChange={(value) => change({ gradeId: value ? Number(value) : null })}
      />
      <TextField
        name="name"
        label={t('owner:graduationPaths.table.columns.name')}
        placeholder={t('owner:graduationPaths.form.namePlaceholder')}
        maxLength={PATH_NAME_MAX}
        value={values.name}
        onChange={(event) => change({ name: event.target.value })}
      />
      <div className="tr-field">
        <label htmlFor="path-description">{t('owner:graduationPaths.form.description')}</label>
        <textarea id="path-description" name="description" rows={3} value={values.description} onChange={(event) => change({ description: event.target.value })} />
      </div>
      {values.criteria.map((criterion, index) => (
        <fieldset key={index} className="tr-card" data-testid={`criterion-${index + 1}`}>
          <legend>
            {t('owner:graduationPaths.criteria')} #{index + 1}
          </legend>
          <div className="tr-field">
            <select
              name={`criteria.${index}.type`}
              aria-label={`${t('owner:graduationPaths.criteria')} #${index + 1}`}
              value={criterion.type}
              onChange={(event) => changeCriterion(index, changeCriterionType(criterion, event.target.value as CriterionType))}
            >
              {CRITERION_TYPES.map((type) => (
                <option key={type} value={type}>
                  {t(CRITERION_LABEL_KEYS[type])}
                </option>
              ))}
            </select>
          </div>
          {criterion.type === 'time_since_last_belt' ? (
            <TextField
              name={`criteria.${index}.minMonths`}
              label={t('owner:graduationPaths.form.criterionMinMonths')}
              inputMode="numeric"
              value={criterion.minMonths}
              onChange={(event) => changeCriterion(index, { ...criterion, minMonths: digitsOnly(event.target.value) })}
            />
          ) : (
            <TextField
              name={`criteria.${index}.threshold`}
              label={t('owner:graduationPaths.form.criterionThreshold')}
              inputMode="numeric"
              value={criterion.threshold}
              onChange={(event) => changeCriterion(index, { ...criterion, threshold: digitsOnly(event.target.value) })}
            />
          )}
          <Button
            variant="ghost"
            size="small"
            icon="trash-outline"
            onClick={() => setValues((current) => ({ ...current, criteria: current.criteria.filter((_, at) => at !== index) }))}
          >
            {t('owner:graduationPaths.form.removeCriterion')}
          </Button>
        </fieldset>
      ))}
      <Button variant="outline" icon="add" onClick={() => setValues((current) => ({ ...current, criteria: [...current.criteria, newCriterion()] }))}>
        {t('owner:graduationPaths.form.addCriterion')}
      </Button>
      <div className="tr-actions">
        <Button variant="outline" onClick={close} disabled={saving}>
          {t('common:buttons.cancel')}
        </Button>
        <Button type="submit" disabled={errors.length > 0} loading={saving} data-testid="path-submit">
          {t('owner:graduationPaths.form.save')}
        </Button>
      </div>
    </form>
  );
}
