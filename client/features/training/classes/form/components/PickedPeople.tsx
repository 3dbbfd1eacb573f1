import { useTranslation } from 'react-i18next';
import { useAcademyMembers } from '@/features/training/classes/form/academyMembersApi';
import { memberName } from '@/features/training/classes/form/memberPicking';

/** The members' names by id (the pickers' list), for the rows that show who was picked. */
export function useMemberNames(academyId: number | null): (id: number) => string | undefined {
  const members = useAcademyMembers(academyId, { limit: 999 });
  return (id) => {
    const member = members.data?.members.find((candidate) => candidate.id === id);
    return member ? memberName(member) : undefined;
  };
}

interface PickedPeopleProps {
  testId: string;
  label: string;
  names: readonly string[];
  emptyText: string;
  onPick: () => void;
}

/** A form row naming the picked people, with the button that opens their picker. */
export function PickedPeople({ testId, label, names, emptyText, onPick }: PickedPeopleProps) {
  const { t } = useTranslation();
  return (
    <div className="tr-field" data-testid={testId}>
      <span>{label}</span>
      <div className="tr-row cf-picked">
        <span className={names.length === 0 ? 'tr-muted' : undefined} data-testid={`${testId}-names`}>
          {names.length === 0 ? emptyText : names.join(', ')}
        </span>
        <button type="button" className="cf-link" onClick={onPick} data-testid={`${testId}-pick`}>
          {t('classes:form.labels.choose')}
        </button>
      </div>
    </div>
  );
}
