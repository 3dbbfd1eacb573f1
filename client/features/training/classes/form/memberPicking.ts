// Which members the professor and assistant pickers list, in which order.
import { membershipIn, type AcademyMember } from '@/features/training/classes/form/academyMembersApi';

export function memberName(member: Pick<AcademyMember, 'firstName' | 'lastName'>): string {
  return `${member.firstName ?? ''} ${member.lastName ?? ''}`.trim();
}

const folded = (text: string) => text.toLocaleLowerCase();

/** The listed members first (in the given order), then the rest as the service sent them. */
function chosenFirst(members: readonly AcademyMember[], chosenIds: readonly number[]): AcademyMember[] {
  const chosen = chosenIds.flatMap((id) => members.filter((member) => member.id === id));
  return [...chosen, ...members.filter((member) => !chosenIds.includes(member.id))];
}

/** The professor picker: the current professor first, then the others whose name holds the search. */
export function professorChoices(members: readonly AcademyMember[], currentId: number | null, search: string): AcademyMember[] {
  const wanted = folded(search.trim());
  const ordered = chosenFirst(members, currentId === null ? [] : [currentId]);
  return wanted === '' ? ordered : ordered.filter((member) => folded(memberName(member)).includes(wanted));
}

/**
 * The assistant picker: the academy's validated members but the professor,
 * current assistants first; the search matches the full name or the e-mail.
 */
export function assistantChoices(
  members: readonly AcademyMember[],
  academyId: number,
  professorId: number | null,
  currentIds: readonly number[],
  search: string,
): AcademyMember[] {
  const wanted = folded(search.trim());
  const eligible = members.filter((member) => member.id !== professorId && membershipIn(member, academyId).status === 'validated');
  const ordered = chosenFirst(eligible, currentIds);
  if (wanted === '') return ordered;
  return ordered.filter((member) => folded(memberName(member)).includes(wanted) || folded(member.email ?? '').includes(wanted));
}

/** What ticking changed against the starting selection: the save button's "+N" and "-N". */
export function selectionChanges(initial: readonly number[], selected: readonly number[]): { added: number; removed: number } {
  return {
    added: selected.filter((id) => !initial.includes(id)).length,
    removed: initial.filter((id) => !selected.includes(id)).length,
  };
}

/** The save button's count: "+2 -1", "+1", "-3"; empty when nothing changed. */
export function changesText({ added, removed }: { added: number; removed: number }): string {
  return [added > 0 ? `+${added}` : '', removed > 0 ? `-${removed}` : ''].filter(Boolean).join(' ');
}
