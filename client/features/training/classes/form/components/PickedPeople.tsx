import { useTranslation } from 'react-i18next';
import { useAcademyMembers } from '@/features/training/classes/form/academyMembersApi';
import { memberName } from '@/features/training/classes/form/memberPicking';

/** A person as a record names them: a rule's professor or assistants, a class's professor. */
export interface KnownPerson {
  id?: unknown;
  userId?: unknown;
  firstName?: string;
  lastName?: string;
}

/**
 * Names by id for the rows that show who was picked: from the academy's
 * member list, else from the people the record itself carries, else "#id".
 */
export function useMemberNames(academyId: number | null, known: readonly KnownPerson[] = []): (id: number) => string {
  const members = useAcademyMembers(academyId, { limit: 999 });
  return (id) => {
    const member = members.data?.members.find((candidate) => candidate.id === id);
    if (member) return memberName(member);
    const person = known.find((candidate) => (candidate.userId ?? candidate.id) === id);
    const name = person ? memberName({ firstName: person.firstName ?? '', lastName: person.lastName ?? '' }) : '';
    return name !== '' ? name : `#${id}`;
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
