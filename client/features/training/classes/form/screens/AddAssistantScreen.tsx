import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useAcademyMembers } from '@/features/training/classes/form/academyMembersApi';
import { MemberPickerList } from '@/features/training/classes/form/components/MemberPickerList';
import { assistantChoices, changesText, memberName, selectionChanges } from '@/features/training/classes/form/memberPicking';
import { usePickerSelection } from '@/features/training/classes/form/pickerSelection';
import { useAddAssistants, useRemoveAssistant } from '@/features/training/classes/api/classMutations';
import '@/features/training/components/training.css';
import '@/features/training/classes/form/components/classForm.css';

function idsParam(text: string | null): number[] {
  return (text ?? '')
    .split(',')
    .map(Number)
    .filter((id) => Number.isInteger(id) && id > 0);
}

/**
 * Picks assistant professors among the validated members. For the rule form
 * (no `classId`) the selection goes back to the form; for a class, the dropped
 * assistants are removed one after another, then the new ones added at once.
 */
export function AddAssistantScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [params] = useSearchParams();
  const activeAcademyId = useActiveAcademyId();
  const academyId = idsParam(params.get('academyId'))[0] ?? activeAcademyId;
  const professorId = idsParam(params.get('professorId'))[0] ?? null;
  const [initial] = useState(() => idsParam(params.get('existingAssistantIds')));
  const [selected, setSelected] = useState<number[]>(initial);
  const [search, setSearch] = useState('');
  const classId = idsParam(params.get('classId'))[0] ?? null;
  const members = useAcademyMembers(academyId, { limit: 999, status: ['validated'] });
  const removeAssistant = useRemoveAssistant();
  const addAssistants = useAddAssistants();
  const [saving, setSaving] = useState(false);
  useEscapeKey(close);
  const choices = academyId === null ? [] : assistantChoices(members.data?.members ?? [], academyId, professorId, initial, search);
  const changes = changesText(selectionChanges(initial, selected));

  const toggle = (id: number) => setSelected((current) => (current.includes(id) ? current.filter((other) => other !== id) : [...current, id]));
  const saveForClass = async (id: number) => {
    const dropped = initial.filter((userId) => !selected.includes(userId));
    const added = selected.filter((userId) => !initial.includes(userId));
    setSaving(true);
    try {
      for (const userId of dropped) await removeAssistant.mutateAsync({ classId: id, userId });
      if (added.length > 0) await addAssistants.mutateAsync({ classId: id, userIds: added });
      showToast({ type: 'success', title: t('classes:addAssistant.success.updated', { message: updatedMessage(added.length, dropped.length) }) });
      close();
    } catch (error) {
      showMutationError(error, { title: t('classes:addAssistant.errors.updateFailed'), fallback: t('classes:addAssistant.errors.generic') });
    } finally {
      setSaving(false);
    }
  };
  const updatedMessage = (added: number, removed: number) =>
    [
      added > 0 ? t('classes:addAssistant.success.added', { count: added }) : '',
      removed > 0 ? t('classes:addAssistant.success.removed', { count: removed }) : '',
    ]
      .filter(Boolean)
      .join(', ');
  const save = () => {
    if (classId !== null) {
      void saveForClass(classId);
      return;
    }
    usePickerSelection.getState().choose({ picker: 'assistants', assistantIds: selected });
    close();
  };

  return (
    <div className="tr-screen" data-testid="add-assistant">
      <header className="tr-header">
        <h1>{t('classes:addAssistant.title')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      <MemberPickerList
        search={search}
        onSearch={setSearch}
        searchPlaceholder={t('classes:addAssistant.searchPlaceholder')}
        loading={members.isPending}
        empty={choices.length === 0}
        emptyText={t('classes:addAssistant.empty')}
      >
        {choices.map((member) => (
          <li key={member.id}>
            <label className="cf-picker-row" data-testid="assistant-row">
              <span>
                <span>{memberName(member)}</span>
                {member.email && <span className="tr-muted"> · {member.email}</span>}
              </span>
              <input type="checkbox" checked={selected.includes(member.id)} onChange={() => toggle(member.id)} />
            </label>
          </li>
        ))}
      </MemberPickerList>
      <div className="tr-actions">
        <Button onClick={save} disabled={changes === ''} loading={saving} data-testid="add-assistant-save">
          {changes === '' ? t('classes:addAssistant.buttons.noChanges') : t('classes:addAssistant.buttons.save', { changes })}
        </Button>
      </div>
    </div>
  );
}
