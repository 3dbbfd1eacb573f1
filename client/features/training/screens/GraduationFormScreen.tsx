import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { SelectField } from '@/core/ui/SelectField';
import { TextField } from '@/core/ui/TextField';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useSaveGraduation } from '@/features/training/api/graduationHooks';
import { useGradeOptions, useGraduatableSports } from '@/features/training/api/referenceHooks';
import type { GraduationInput } from '@/features/training/api/types';
import { BeltDot } from '@/features/training/components/BeltDot';
import {
  dateInputToIso,
  isoToDateInput,
  useSignupGraduationsStore,
  validateGraduationForm,
  type GraduationFormValues,
} from '@/features/training/graduationRules';
import '@/features/training/components/training.css';

function numberParam(value: string | null): number | null {
  if (value === null || value === '') return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

export function GraduationFormScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [params] = useSearchParams();
  const userId = numberParam(params.get('userId'));
  const graduationId = numberParam(params.get('graduationId'));
  const signup = params.get('mode') === 'signup';
  const editing = graduationId !== null;
  const { sports, isLoading: sportsLoading } = useGraduatableSports();

  const [values, setValues] = useState<GraduationFormValues>({
    sportId: numberParam(params.get('sportId')),
    beltColor: params.get('beltColor') ?? '',
    dateAwarded: isoToDateInput(params.get('dateAwarded')),
    awardedBy: params.get('awardedBy') ?? '',
    notes: params.get('notes') ?? '',
  });
  const [touched, setTouched] = useState(false);
  const sport = sports.find((candidate) => candidate.id === values.sportId);
  const { options, isLoading: gradesLoading } = useGradeOptions(sport?.slug);
  const errors = validateGraduationForm(values);
  const invalid = Object.keys(errors).length > 0;
  useEscapeKey(close);

  const change = (patch: Partial<GraduationFormValues>) => {
    setTouched(true);
    setValues((current) => ({ ...current, ...patch }));
  };

  const save = useSaveGraduation();
  const send = (memberId: number, input: GraduationInput) =>
    save.mutate(editing ? { userId: memberId, graduationId, input } : { userId: memberId, sportSlug: sport?.slug ?? '', input }, {
      onSuccess: () => {
        showToast({
          type: 'success',
          title: editing ? t('profile:graduationHistory.success.updated') : t('profile:graduationHistory.success.created'),
        });
        close();
      },
      onError: (error) =>
        showMutationError(error, {
          title: editing ? t('profile:graduationHistory.errors.updateFailed') : t('profile:graduationHistory.errors.createFailed'),
        }),
    });

  const submit = () => {
    setTouched(true);
    if (invalid || !sport) return;
    const input: GraduationInput = {
      sportId: sport.id,
      beltColor: values.beltColor,
      dateAwarded: dateInputToIso(values.dateAwarded),
      awardedBy: values.awardedBy.trim(),
      notes: values.notes.trim(),
    };
    if (signup) {
      useSignupGraduationsStore.getState().add({
        id: String(Date.now()),
        sportId: sport.id,
        sportSlug: sport.slug,
        sportName: sport.name,
        beltColor: values.beltColor,
        gradeName: options.find((option) => option.value === values.beltColor)?.label ?? values.beltColor,
        dateAwarded: input.dateAwarded,
        awardedBy: input.awardedBy ?? '',
        notes: input.notes ?? '',
      });
      showToast({ type: 'success', title: t('profile:graduationHistory.success.created') });
      close();
      return;
    }
    if (userId === null) {
      showToast({ type: 'error', title: t('common:errors.title') });
      return;
    }
    send(userId, input);
  };

  const selected = options.find((option) => option.value === values.beltColor);
  return (
    <form
      className="tr-screen"
      data-testid="graduation-form"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <header className="tr-header">
        <h1>{editing ? t('profile:graduationHistory.form.titleEdit') : t('profile:graduationHistory.form.title')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      <SelectField
        id="graduation-sport"
        name="sportId"
        label={t('profile:graduationHistory.form.sport')}
        value={values.sportId}
        options={sports.map((candidate) => ({ value: candidate.id, label: candidate.name }))}
        disabled={sportsLoading && sports.length === 0}
        onChange={(value) => change({ sportId: numberParam(value), beltColor: '' })}
        error={touched ? errors.sportId : null}
      />
      <SelectField
        id="graduation-belt"
        name="beltColor"
        label={t('profile:graduationHistory.form.belt')}
        value={values.beltColor}
        options={options}
        disabled={!sport || gradesLoading}
        onChange={(value) => change({ beltColor: value })}
        error={touched ? errors.beltColor : null}
        leading={
          selected && <BeltDot code={selected.value} colors={{ primary: selected.primaryColor, secondary: selected.secondaryColor }} />
        }
      />
      <div className="tr-field">
        <label htmlFor="graduation-date">{t('profile:graduationHistory.form.dateAwarded')}</label>
        <input
          id="graduation-date"
          name="dateAwarded"
          type="date"
          value={values.dateAwarded}
          onChange={(event) => change({ dateAwarded: event.target.value })}
        />
        {touched && errors.dateAwarded && <span className="tr-error">{errors.dateAwarded}</span>}
      </div>
      <TextField
        name="awardedBy"
        label={t('profile:graduationHistory.form.awardedBy')}
        placeholder={t('profile:graduationHistory.form.awardedByPlaceholder')}
        value={values.awardedBy}
        onChange={(event) => change({ awardedBy: event.target.value })}
      />
      <div className="tr-field">
        <label htmlFor="graduation-notes">{t('profile:graduationHistory.form.notes')}</label>
        <textarea id="graduation-notes" name="notes" rows={3} value={values.notes} onChange={(event) => change({ notes: event.target.value })} />
      </div>
      <div className="tr-actions">
        <Button type="submit" disabled={invalid} loading={save.isPending} data-testid="graduation-submit">
          {t('profile:graduationHistory.form.submit')}
        </Button>
      </div>
    </form>
  );
}
