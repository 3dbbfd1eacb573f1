import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { useActiveAcademyId } from '@/core/stores/profileSelectors';
import { IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { showMutationError } from '@/core/ui/mutationError';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useRemoveAssistant, useUpdateClass } from '@/features/training/classes/api/classMutations';
import { queryClient } from '@/core/api/queryClient';
import { assistantsQuery } from '@/features/training/classes/api/classQueries';
import { membershipIn, useAcademyMembers } from '@/features/training/classes/form/academyMembersApi';
import { MemberPickerList } from '@/features/training/classes/form/components/MemberPickerList';
import { memberName, professorChoices } from '@/features/training/classes/form/memberPicking';
import { usePickerSelection } from '@/features/training/classes/form/pickerSelection';
import '@/features/training/components/training.css';
import '@/features/training/classes/form/components/classForm.css';

const idParam = (text: string | null) => {
  const id = Number(text);
  return text && Number.isInteger(id) && id > 0 ? id : null;
};

/**
 * Picks the professor among the academy's members. The choice goes back to the
 * form that opened it or, with a `classId`, is sent as the class's professor;
 * a new professor who assisted the class is then taken off its assistants.
 */
export function ProfessorSelectorScreen() {
  const { t } = useTranslation();
  const close = useCloseModal();
  const [params] = useSearchParams();
  const currentId = idParam(params.get('currentProfessorId'));
  const allowClear = params.get('allowClear') === 'true';
  const academyId = useActiveAcademyId();
  const members = useAcademyMembers(academyId, { limit: 999 });
  const [search, setSearch] = useState('');
  const classId = idParam(params.get('classId'));
  const updateClass = useUpdateClass();
  const removeAssistant = useRemoveAssistant();
  useEscapeKey(close);
  const choices = professorChoices(members.data?.members ?? [], currentId, search);

  const chooseForClass = async (id: number, professorId: number | null) => {
    let wasAssistant = false;
    try {
      const { assistants } = await queryClient.fetchQuery(assistantsQuery(id));
      wasAssistant = professorId !== null && assistants.some((assistant) => assistant.userId === professorId);
      await updateClass.mutateAsync({ classId: id, changes: { professor_id: professorId } });
    } catch (error) {
      showMutationError(error, { title: t('classes:courseActions.changeProfessor.errorTitle') });
      return;
    }
    let success = t('classes:courseActions.changeProfessor.success');
    if (wasAssistant && professorId !== null) {
      try {
        await removeAssistant.mutateAsync({ classId: id, userId: professorId });
      } catch {
        success = t('classes:courseActions.changeProfessor.successWithDuplicate');
      }
    }
    showToast({ type: 'success', title: success });
    close();
  };
  const choose = (professorId: number | null) => {
    if (classId !== null) {
      if (!updateClass.isPending) void chooseForClass(classId, professorId);
      return;
    }
    usePickerSelection.getState().choose({ picker: 'professor', professorId });
    close();
  };

  return (
    <div className="tr-screen" data-testid="professor-selector">
      <header className="tr-header">
        <h1>{t('common:professorSelector.title')}</h1>
        <IconButton icon="close" label={t('common:buttons.close')} onClick={close} />
      </header>
      <MemberPickerList
        search={search}
        onSearch={setSearch}
        searchPlaceholder={t('classes:professorSelector.searchPlaceholder')}
        loading={members.isPending}
        empty={choices.length === 0}
        emptyText={t('classes:professorSelector.empty')}
      >
        {allowClear && currentId !== null && (
          <li>
            <button type="button" className="cf-picker-row" onClick={() => choose(null)} data-testid="professor-clear">
              <span>{t('classes:professorSelector.clear')}</span>
            </button>
          </li>
        )}
        {choices.map((member) => {
          const role = academyId === null ? undefined : membershipIn(member, academyId).role;
          return (
            <li key={member.id}>
              <button
                type="button"
                className={member.id === currentId ? 'cf-picker-row cf-picker-row--current' : 'cf-picker-row'}
                aria-current={member.id === currentId ? 'true' : undefined}
                data-testid="professor-row"
                onClick={() => choose(member.id)}
              >
                <span>{memberName(member)}</span>
                {role && <span className="tr-muted">{t(`academy:switcher.roles.${role.toLowerCase()}`, { defaultValue: role })}</span>}
              </button>
            </li>
          );
        })}
      </MemberPickerList>
    </div>
  );
}
