import { describe, expect, it } from 'vitest';
import type { AcademyMember } from '@/features/training/classes/form/academyMembersApi';
import { assistantChoices, changesText, professorChoices, selectionChanges } from '@/features/training/classes/form/memberPicking';

const ACADEMY = 4;
const member = (id: number, firstName: string, lastName: string, status: string, extra: Partial<AcademyMember> = {}): AcademyMember => ({
  id,
  firstName,
  lastName,
  email: `${firstName.toLowerCase()}@club.test`,
  user_roles: [
    { academy_id: 9, role: 'student', status: 'validated' },
    { academy_id: ACADEMY, role: 'student', status: status as 'validated' },
  ],
  ...extra,
});

const members = [
  member(1, 'Ana', 'Silva', 'validated'),
  member(2, 'Bruno', 'Costa', 'pending_for_approval'),
  member(3, 'Carla', 'Dias', 'validated', { email: 'coach@dojo.test' }),
  member(4, 'Diego', 'Anaya', 'validated'),
  member(5, 'Eva', 'Lima', 'blocked'),
];
const ids = (list: AcademyMember[]) => list.map((entry) => entry.id);

describe('professor picker', () => {
  it.each([
    ['the current professor first, the rest in the service order', 3, '', [3, 1, 2, 4, 5]],
    ['no professor yet: the service order', null, '', [1, 2, 3, 4, 5]],
    ['a search on either name, ignoring case, keeps the current first', 4, 'ANA', [4, 1]],
    ['a search on the full name', null, 'carla d', [3]],
    ['a current professor who is no longer a member is simply absent', 42, 'eva', [5]],
  ])('%s', (_case, current, search, expected) => {
    expect(ids(professorChoices(members, current, search))).toEqual(expected);
  });
});

describe('assistant picker', () => {
  it.each([
    ['validated members only, without the professor, current assistants first', 1, [4, 3], '', [4, 3]],
    ['no professor: every validated member', null, [], '', [1, 3, 4]],
    ['a search matches the e-mail', null, [], 'dojo', [3]],
    ['a search matches the full name', 3, [], 'diego anaya', [4]],
    ['an assistant who became the professor is left out', 4, [4, 1], '', [1, 3]],
  ])('%s', (_case, professor, current, search, expected) => {
    expect(ids(assistantChoices(members, ACADEMY, professor, current, search))).toEqual(expected);
  });

  it('reads the status of the academy asked for, not the first membership', () => {
    const elsewhere = member(6, 'Fabio', 'Reis', 'validated', {
      user_roles: [
        { academy_id: 9, role: 'student', status: 'validated' },
        { academy_id: ACADEMY, role: 'student', status: 'blocked' },
      ],
    });
    expect(ids(assistantChoices([elsewhere], ACADEMY, null, [], ''))).toEqual([]);
  });

  it.each([
    [[1, 2], [1, 2], ''],
    [[1, 2], [2, 1], ''],
    [[1], [1, 3, 4], '+2'],
    [[1, 2, 3], [2], '-2'],
    [[1, 2], [2, 5], '+1 -1'],
  ])('from %j to %j the save button counts "%s"', (initial, selected, text) => {
    expect(changesText(selectionChanges(initial, selected))).toBe(text);
  });
});
