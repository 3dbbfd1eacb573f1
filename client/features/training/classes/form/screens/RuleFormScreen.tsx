import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import { useActiveAcademy, useActiveAcademyId } from '@/core/stores/profileSelectors';
import { confirmDialog } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { SelectField } from '@/core/ui/SelectField';
import { TextField } from '@/core/ui/TextField';
import { showMutationError } from '@/core/ui/mutationError';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useSports } from '@/features/training/api/referenceHooks';
import { useSaveRule } from '@/features/training/classes/api/classMutations';
import { useOwnerRecurrenceRules } from '@/features/training/classes/api/classQueries';
import { academySports, academyTimeZone } from '@/features/training/classes/form/academyZone';
import { PickedPeople, useMemberNames, type KnownPerson } from '@/features/training/classes/form/components/PickedPeople';
import { PreviewCalendar } from '@/features/training/classes/form/components/PreviewCalendar';
import { TagsField } from '@/features/training/classes/form/components/TagsField';
import { WeekdayToggles } from '@/features/training/classes/form/components/WeekdayToggles';
import { usePickerReturn, usePickerSelection, type PickerResult } from '@/features/training/classes/form/pickerSelection';
import { fromDateTimeField, todayIn, toDateTimeField } from '@/features/training/classes/form/zonedInput';
import {
  DEFAULT_DURATION_MIN,
  DEFAULT_INTERVAL,
  initialRuleForm,
  intervalUnit,
  parseWholeNumber,
  type EndMode,
  type RuleFormValues,
} from '@/features/training/classes/owner/ruleForm';
import { validateRuleForm, type RuleFormErrors } from '@/features/training/classes/owner/ruleFormValidation';
import { buildRulePayload } from '@/features/training/classes/owner/rulePayload';
import type { Frequency, RecurrenceRule } from '@/features/training/classes/recurrence/types';
import '@/features/training/components/training.css';
import '@/features/training/classes/form/components/classForm.css';

const FREQUENCIES: readonly Frequency[] = ['daily', 'weekly', 'monthly', 'yearly'];
const DIFFICULTIES = ['all_levels', 'beginner', 'intermediate', 'advanced'] as const;
const END_MODES: readonly EndMode[] = ['until', 'count', 'never'];

/** What the form parks while a picker is open. */
interface RuleFormDraft {
  values: RuleFormValues;
  loadedRuleId: number | null;
}

/** The picker's choice taken into the form; the professor never stays among the assistants. */
function applyPickerResult(values: RuleFormValues, result: PickerResult | null): RuleFormValues {
  if (!result) return values;
  if (result.picker === 'professor') {
    return { ...values, professorId: result.professorId, assistantIds: values.assistantIds.filter((id) => id !== result.professorId) };
  }
  return { ...values, assistantIds: result.assistantIds.filter((id) => id !== values.professorId) };
}

/** The people a stored rule names, for their names before the member list arrives. */
function peopleOf(rule: RecurrenceRule | undefined): KnownPerson[] {
  if (!rule) return [];
  const professor = rule.professor && typeof rule.professor === 'object' ? [rule.professor as KnownPerson] : [];
  return [...professor, ...(Array.isArray(rule.assistants) ? (rule.assistants as KnownPerson[]) : [])];
}

const numberField = (value: number | null) => (value === null ? '' : String(value));

export function RuleFormScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const navigate = useNavigate();
  const location = useLocation();
  const [params] = useSearchParams();
  const ruleParam = Number(params.get('ruleId'));
  const ruleId = params.get('isEdit') === 'true' && Number.isInteger(ruleParam) && ruleParam > 0 ? ruleParam : null;
  const redirectTo = params.get('redirectTo');
  const academyId = useActiveAcademyId();
  const academy = useActiveAcademy();
  const zone = academyTimeZone(academy);
  // The academy's sports, named in the interface language when the catalogue of sports has them.
  const catalogue = useSports().data;
  const sports = academySports(academy).map((sport) => ({ ...sport, name: catalogue?.find((known) => known.id === sport.id)?.name ?? sport.name }));
  const rules = useOwnerRecurrenceRules(ruleId === null ? null : academyId);
  const rule = ruleId === null ? undefined : rules.data?.find((candidate) => candidate.id === ruleId);
  const nameOf = useMemberNames(academyId, peopleOf(rule));
  const saveRule = useSaveRule();
  const saving = saveRule.isPending;

  // Back from a picker on the same history entry: the parked values, with the choice made there.
  const resumed = usePickerReturn<RuleFormDraft>(location.key, (result) => setValues((current) => applyPickerResult(current, result)));
  const [values, setValues] = useState<RuleFormValues>(() =>
    resumed ? applyPickerResult(resumed.values.values, resumed.result) : initialRuleForm(null, new Date(), zone),
  );
  const [loadedRuleId, setLoadedRuleId] = useState<number | null>(resumed?.values.loadedRuleId ?? null);
  const [errors, setErrors] = useState<RuleFormErrors>({});

  useEffect(() => {
    if (rule && loadedRuleId !== rule.id) {
      setValues(initialRuleForm(rule, new Date(), zone));
      setLoadedRuleId(rule.id ?? null);
    }
  }, [rule, loadedRuleId, zone]);

  const change = (patch: Partial<RuleFormValues>) => setValues((current) => ({ ...current, ...patch }));
  const ruleHadSport = rule !== undefined && typeof rule.sport_id === 'number';

  const changeSport = async (value: string) => {
    if (value !== '') return change({ sportId: Number(value) });
    const asked = ruleHadSport && values.sportId !== null;
    if (
      !asked ||
      (await confirmDialog(t('classes:form.removeSport.title'), t('classes:form.removeSport.message'), {
        cancelText: t('common:buttons.cancel'),
        confirmText: t('common:buttons.confirm'),
      }))
    ) {
      change({ sportId: null });
    }
  };

  const openPicker = (path: string) => {
    usePickerSelection.getState().park(location.key, { values, loadedRuleId } satisfies RuleFormDraft);
    navigate(path);
  };

  const leave = () => {
    usePickerSelection.getState().clear();
    if (ruleId === null && redirectTo) navigate(redirectTo, { replace: true });
    else close();
  };
  useEscapeKey(leave, !saving);

  const submit = async () => {
    if (academyId === null || saving) return;
    const found = validateRuleForm(values, new Date(), zone);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    try {
      await saveRule.mutateAsync({ academyId, ruleId, input: buildRulePayload(values, zone) });
      leave();
    } catch (error) {
      showMutationError(error, {
        title: t('common:errors.title'),
        fallback: ruleId !== null ? t('classes:recurrenceRuleForm.errors.updateFailed') : t('classes:recurrenceRuleForm.errors.createFailed'),
        as: 'alert',
      });
    }
  };

  if (ruleId !== null && !rule && loadedRuleId === null) {
    return (
      <div className="tr-screen" data-testid="rule-form">
        <header className="tr-header">
          <h1>{t('classes:form.titleEdit')}</h1>
          <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
        </header>
        <p className="tr-muted">{rules.isPending ? t('common:status.loading') : t('classes:form.notFound')}</p>
      </div>
    );
  }

  const errorText = (field: keyof RuleFormErrors) => (errors[field] ? t(`classes:form.errors.${errors[field]}`) : undefined);
  const professorName = values.professorId === null ? undefined : nameOf(values.professorId);
  const assistantNames = values.assistantIds.map(nameOf);

  return (
    <form
      className="tr-screen cf-form"
      data-testid="rule-form"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <header className="tr-header">
        <h1>{ruleId !== null ? t('classes:form.titleEdit') : t('classes:form.titleCreate')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={leave} />
      </header>
      <SelectField
        id="rule-sport"
        name="sportId"
        label={t('classes:form.labels.sport')}
        value={values.sportId}
        options={sports.map((sport) => ({ value: sport.id, label: sport.name }))}
        onChange={(value) => void changeSport(value)}
      />
      <SelectField
        id="rule-difficulty"
        name="difficulty"
        label={t('classes:form.labels.difficulty')}
        value={values.difficulty}
        options={DIFFICULTIES.map((level) => ({ value: level, label: t(`common:difficulty.${level}`) }))}
        onChange={(value) => change({ difficulty: value === '' ? null : value })}
      />
      <TextField
        name="title"
        label={t('classes:form.labels.title')}
        value={values.title}
        error={errorText('title')}
        onChange={(event) => change({ title: event.target.value })}
      />
      <div className="tr-field">
        <label htmlFor="rule-description">{t('classes:form.labels.description')}</label>
        <textarea id="rule-description" name="description" rows={3} value={values.description} onChange={(event) => change({ description: event.target.value })} />
      </div>
      <TagsField
        id="rule-materials"
        label={t('classes:form.labels.requiredMaterials')}
        tags={values.requiredMaterials}
        onChange={(requiredMaterials) => change({ requiredMaterials })}
      />
      <PickedPeople
        testId="rule-professor"
        label={t('classes:form.labels.professor')}
        names={professorName ? [professorName] : []}
        emptyText={t('classes:form.labels.noProfessor')}
        onPick={() => openPicker(`/professor-selector?currentProfessorId=${values.professorId ?? ''}&allowClear=true`)}
      />
      <PickedPeople
        testId="rule-assistants"
        label={t('classes:form.labels.assistants')}
        names={assistantNames}
        emptyText={t('classes:form.labels.noAssistants')}
        onPick={() =>
          openPicker(`/add-assistant?academyId=${academyId ?? ''}&existingAssistantIds=${values.assistantIds.join(',')}&professorId=${values.professorId ?? ''}`)
        }
      />
      <label className="tr-field cf-switch">
        <span className="tr-row">
          <input
            type="checkbox"
            role="switch"
            name="needSubscription"
            checked={values.needSubscription}
            onChange={(event) => change({ needSubscription: event.target.checked })}
          />
          <span>{t('classes:form.labels.subscriptionRequired')}</span>
        </span>
        <span className="tr-muted">{t('classes:form.helperText.subscriptionRequired')}</span>
      </label>
      <div className="cf-pair">
        <SelectField
          id="rule-frequency"
          name="frequency"
          label={t('classes:form.labels.frequency')}
          value={values.frequency}
          options={FREQUENCIES.map((frequency) => ({ value: frequency, label: t(`classes:form.frequencyOptions.${frequency}`) }))}
          onChange={(value) => change({ frequency: FREQUENCIES.includes(value as Frequency) ? (value as Frequency) : 'weekly' })}
        />
        <TextField
          name="interval"
          inputMode="numeric"
          label={t('classes:form.labels.interval')}
          value={numberField(values.interval)}
          onChange={(event) => change({ interval: parseWholeNumber(event.target.value) })}
          onBlur={() => setValues((current) => (current.interval === null ? { ...current, interval: DEFAULT_INTERVAL } : current))}
        />
      </div>
      <p className="tr-muted" data-testid="rule-interval-help">
        {t('classes:form.helperText.intervalPattern', {
          interval: values.interval ?? DEFAULT_INTERVAL,
          unit: t(`classes:form.frequency.${intervalUnit(values.frequency, values.interval)}`),
        })}
      </p>
      <div className="cf-pair">
        <TextField
          name="startDate"
          type="datetime-local"
          label={t('classes:form.labels.startDate')}
          value={toDateTimeField(values.startDate, zone)}
          error={errorText('startDate')}
          onChange={(event) => change({ startDate: fromDateTimeField(event.target.value, zone) })}
        />
        <TextField
          name="durationMin"
          inputMode="numeric"
          label={t('classes:form.labels.duration')}
          value={numberField(values.durationMin)}
          onChange={(event) => change({ durationMin: parseWholeNumber(event.target.value) })}
          onBlur={() => setValues((current) => (current.durationMin === null ? { ...current, durationMin: DEFAULT_DURATION_MIN } : current))}
        />
      </div>
      {values.frequency === 'weekly' && (
        <WeekdayToggles selected={values.byDay} onChange={(byDay) => change({ byDay })} error={errorText('byDay')} />
      )}
      <PreviewCalendar values={values} zone={zone} />
      <TextField
        name="maxCapacity"
        inputMode="numeric"
        label={t('classes:form.labels.maxCapacity')}
        value={numberField(values.maxCapacity)}
        onChange={(event) => change({ maxCapacity: parseWholeNumber(event.target.value) })}
      />
      <fieldset className="tr-field" data-testid="rule-end-mode">
        <legend>{t('classes:form.labels.endMode')}</legend>
        <div className="tr-row cf-segments">
          {END_MODES.map((mode) => (
            <label key={mode} className={values.endMode === mode ? 'cf-segment cf-segment--on' : 'cf-segment'}>
              <input type="radio" name="endMode" value={mode} checked={values.endMode === mode} onChange={() => change({ endMode: mode })} />
              {t(`classes:form.endMode.${mode}`)}
            </label>
          ))}
        </div>
      </fieldset>
      {values.endMode === 'until' && (
        <TextField
          name="untilDay"
          type="date"
          label={t('classes:form.labels.until')}
          min={todayIn(zone, new Date())}
          value={values.untilDay ?? ''}
          error={errorText('untilDay')}
          onChange={(event) => change({ untilDay: event.target.value === '' ? null : event.target.value })}
        />
      )}
      {values.endMode === 'count' && (
        <TextField
          name="count"
          inputMode="numeric"
          label={t('classes:form.labels.count')}
          value={numberField(values.count)}
          error={errorText('count')}
          onChange={(event) => change({ count: parseWholeNumber(event.target.value) })}
        />
      )}
      <div className="tr-actions">
        <Button variant="outline" onClick={leave} disabled={saving}>
          {t('common:buttons.cancel')}
        </Button>
        <Button type="submit" loading={saving} data-testid="rule-submit">
          {ruleId !== null ? t('classes:form.submitEdit') : t('classes:form.submitCreate')}
        </Button>
      </div>
    </form>
  );
}
