import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router';
import { useActiveAcademy, useActiveAcademyId } from '@/core/stores/profileSelectors';
import { presentAlert } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { TextField } from '@/core/ui/TextField';
import { showMutationError } from '@/core/ui/mutationError';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useUpdateClass } from '@/features/training/classes/api/classMutations';
import { useClass } from '@/features/training/classes/api/classQueries';
import type { ClassRecord } from '@/features/training/classes/api/types';
import { academyTimeZone } from '@/features/training/classes/form/academyZone';
import { PickedPeople, useMemberNames, type KnownPerson } from '@/features/training/classes/form/components/PickedPeople';
import { TagsField } from '@/features/training/classes/form/components/TagsField';
import { usePickerReturn, usePickerSelection, type PickerResult } from '@/features/training/classes/form/pickerSelection';
import { fromDateTimeField, toDateTimeField } from '@/features/training/classes/form/zonedInput';
import {
  buildClassUpdate,
  currentDate,
  dateNotices,
  scheduledDate,
  validateClassEdit,
  type ClassEditErrors,
  type ClassEditValues,
} from '@/features/training/classes/owner/classEdit';
import { instantOfText } from '@/features/training/classes/recurrence/wallClock';
import '@/features/training/components/training.css';
import '@/features/training/classes/form/components/classForm.css';

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

/** The form's first values: the class as stored. Attached materials are kept as they are. */
function valuesOf(record: ClassRecord, zone: string): ClassEditValues {
  const start = instantOfText(currentDate(record), zone);
  const materials = Array.isArray(record.materials) ? (record.materials as unknown[]) : [];
  return {
    title: textOf(record.title),
    description: textOf(record.description),
    date: start === undefined ? '' : new Date(start).toISOString(),
    professorId: typeof record.professor_id === 'number' ? record.professor_id : null,
    addressId: null,
    materialIds: materials.flatMap((material) => {
      const id = typeof material === 'number' ? material : (material as { id?: unknown } | null)?.id;
      return typeof id === 'number' ? [id] : [];
    }),
    requiredMaterials: Array.isArray(record.required_materials)
      ? (record.required_materials as unknown[]).filter((item): item is string => typeof item === 'string')
      : [],
  };
}

function withProfessor<T extends ClassEditValues | null>(values: T, result: PickerResult | null): T {
  return values && result?.picker === 'professor' ? { ...values, professorId: result.professorId } : values;
}

/** The single-class edit form, as a modal (`/edit-class?id=`) and in the owner area (`/owner/classes/:id/edit`). */
export function ClassEditScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const [params] = useSearchParams();
  const { id: pathId } = useParams();
  const classId = Number(pathId ?? params.get('id')) || 0;
  const academyId = useActiveAcademyId();
  const zone = academyTimeZone(useActiveAcademy());
  const loaded = useClass(academyId ?? 0, classId);
  const record = loaded.data;
  const nameOf = useMemberNames(academyId, record?.professor && typeof record.professor === 'object' ? [record.professor as KnownPerson] : []);
  const updateClass = useUpdateClass();
  const saving = updateClass.isPending;

  const resumed = usePickerReturn<ClassEditValues>(location.key, (result) => setValues((current) => withProfessor(current, result)));
  const [values, setValues] = useState<ClassEditValues | null>(() => (resumed ? withProfessor(resumed.values, resumed.result) : null));
  const [errors, setErrors] = useState<ClassEditErrors>({});
  const back = () => {
    usePickerSelection.getState().clear();
    navigate(-1);
  };
  useEscapeKey(back, !saving);

  useEffect(() => {
    if (record && values === null) setValues(valuesOf(record, zone));
  }, [record, values, zone]);

  if (!record || !values) {
    return (
      <div className="tr-screen" data-testid="class-edit">
        <header className="tr-header">
          <h1>{t('classes:editClass.title')}</h1>
          <IconButton icon="close" label={t('common:buttons.close')} onClick={back} />
        </header>
        {loaded.isError || classId === 0 ? (
          <div className="tr-card">
            <strong>{t('classes:courseModal.errors.notFound.title')}</strong>
            <p className="tr-muted">{t('classes:courseModal.errors.notFound.message')}</p>
            <Button variant="outline" onClick={back}>
              {t('common:buttons.back')}
            </Button>
          </div>
        ) : (
          <p className="tr-muted">{t('common:status.loading')}</p>
        )}
      </div>
    );
  }

  const change = (patch: Partial<ClassEditValues>) => setValues((current) => (current ? { ...current, ...patch } : current));
  const canceled = record.status === 'canceled';
  const scheduled = scheduledDate(record);
  const notices = dateNotices(record, values.date, zone);

  const submit = async () => {
    if (saving) return;
    const found = validateClassEdit(values);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    try {
      await updateClass.mutateAsync({ classId, changes: buildClassUpdate(record, values, zone) });
      presentAlert(t('common:status.success'), t('classes:editClass.success'), [{ text: t('common:buttons.ok'), onPress: back }]);
    } catch (error) {
      showMutationError(error, { title: t('common:status.error'), fallback: t('classes:editClass.error'), as: 'alert' });
    }
  };

  const minLength = (field: keyof ClassEditErrors) => {
    const problem = errors[field];
    return problem ? t(`validation:${field}.minLength`, { min: problem.min }) : undefined;
  };
  const professorName = values.professorId === null ? undefined : nameOf(values.professorId);

  return (
    <form
      className="tr-screen cf-form"
      data-testid="class-edit"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <header className="tr-header">
        <h1>{t('classes:editClass.title')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={back} />
      </header>
      <TextField
        name="date"
        type="datetime-local"
        label={t('classes:editClass.dateTime')}
        disabled={canceled}
        value={toDateTimeField(values.date, zone)}
        onChange={(event) => change({ date: fromDateTimeField(event.target.value, zone) ?? values.date })}
      />
      {notices.notifiesStudents && (
        <p className="cf-moved-info" data-testid="class-edit-moved-info">
          {t('classes:editClass.dateMovedInfo')}
        </p>
      )}
      {notices.showsScheduledDate && scheduled && (
        <div className="tr-row cf-scheduled" data-testid="class-edit-scheduled">
          <span className="tr-muted">{t('classes:editClass.originalDate')}</span>
          <s>{toDateTimeField(scheduled, zone).replace('T', ' ')}</s>
          {!canceled && (
            <button
              type="button"
              className="cf-link"
              onClick={() => {
                const instant = instantOfText(scheduled, zone);
                if (instant !== undefined) change({ date: new Date(instant).toISOString() });
              }}
            >
              {t('classes:editClass.resetToOriginalDate')}
            </button>
          )}
        </div>
      )}
      <TextField name="title" label={t('classes:editClass.labels.title')} value={values.title} error={minLength('title')} onChange={(event) => change({ title: event.target.value })} />
      <div className="tr-field">
        <label htmlFor="class-description">{t('classes:editClass.labels.description')}</label>
        <textarea
          id="class-description"
          name="description"
          rows={3}
          value={values.description}
          aria-invalid={errors.description ? true : undefined}
          onChange={(event) => change({ description: event.target.value })}
        />
        {errors.description && <p className="tr-error">{minLength('description')}</p>}
      </div>
      <TagsField
        id="class-materials"
        label={t('classes:form.labels.requiredMaterials')}
        tags={values.requiredMaterials}
        onChange={(requiredMaterials) => change({ requiredMaterials })}
      />
      <PickedPeople
        testId="class-professor"
        label={t('classes:form.labels.professor')}
        names={professorName ? [professorName] : []}
        emptyText={t('classes:form.labels.noProfessor')}
        onPick={() => {
          usePickerSelection.getState().park(location.key, values);
          navigate(`/professor-selector?currentProfessorId=${values.professorId ?? ''}`);
        }}
      />
      <div className="tr-actions">
        <Button variant="outline" onClick={back} disabled={saving}>
          {t('common:buttons.cancel')}
        </Button>
        <Button type="submit" loading={saving} data-testid="class-edit-submit">
          {t('common:buttons.save')}
        </Button>
      </div>
    </form>
  );
}
