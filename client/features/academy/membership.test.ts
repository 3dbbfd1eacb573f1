import { describe, expect, it } from 'vitest';
import type { CurrentUser, UserRole } from '@/core/stores/profileTypes';
import {
  academyInitials,
  checkAcademyCode,
  joinLink,
  mostRecentRole,
  needsReselect,
  roleLabelKey,
  rolesDiffer,
  sortedRoleAcademyIds,
  switcherEntries,
} from '@/features/academy/membership';

const role = (academy_id: number, fields: Partial<UserRole> = {}): UserRole => ({
  academy_id,
  role: 'student',
  status: 'validated',
  ...fields,
});

describe('join code', () => {
  it.each([
    ['', { problem: { key: 'required' } }],
    ['    ', { problem: { key: 'required' } }],
    [' ABC ', { problem: { key: 'minLength', min: 4 } }],
    [' ABCD ', { code: 'ABCD' }],
    ['DEMO2026', { code: 'DEMO2026' }],
  ])('%j', (typed, expected) => {
    expect(checkAcademyCode(typed)).toEqual(expected);
  });
});

describe('most recent membership', () => {
  it('takes the latest createdAt, else updatedAt', () => {
    const roles = [
      role(1, { createdAt: '2026-01-01T00:00:00Z' }),
      role(2, { createdAt: '2026-03-01T00:00:00Z' }),
      role(3, { updatedAt: '2026-02-01T00:00:00Z' }),
    ];
    expect(mostRecentRole(roles)?.academy_id).toBe(2);
    expect(mostRecentRole([role(5), role(6, { updatedAt: '2026-02-01T00:00:00Z' })])?.academy_id).toBe(6);
    expect(mostRecentRole([])).toBeUndefined();
  });
});

describe('switcher list', () => {
  const user = { id: 1, user_roles: [role(7), role(3, { role: 'owner' }), role(7)] } as CurrentUser;

  it('lists role academies ascending, once each', () => {
    expect(sortedRoleAcademyIds(user)).toEqual([3, 7]);
    expect(sortedRoleAcademyIds(null)).toEqual([]);
  });

  it('adds the own academy when it is missing', () => {
    const withDraft = { ...user, academy: { id: 9, name: 'Draft', draft: true } } as CurrentUser;
    const entries = switcherEntries([{ academy: { id: 3, name: 'A' }, role: 'owner' }], withDraft);
    expect(entries.map((entry) => entry.academy.id)).toEqual([3, 9]);
    expect(switcherEntries([{ academy: { id: 9 }, role: 'owner' }], withDraft)).toHaveLength(1);
  });

  it('shows roles only when they differ', () => {
    expect(rolesDiffer([{ academy: { id: 1 }, role: 'Owner' }, { academy: { id: 2 }, role: 'owner' }])).toBe(false);
    expect(rolesDiffer([{ academy: { id: 1 }, role: 'owner' }, { academy: { id: 2 }, role: 'student' }])).toBe(true);
  });

  it.each([
    ['Veltra North Academy', 'VN'],
    ['judo', 'J'],
    ['  école   du  sud ', 'ÉD'],
    ['', ''],
  ])('initials of %j are %j', (name, initials) => {
    expect(academyInitials(name)).toBe(initials);
  });

  it.each([
    ['Owner', 'academy:switcher.roles.owner'],
    ['professor', 'academy:switcher.roles.professor'],
    [undefined, 'academy:switcher.roles.member'],
    ['Coach', null],
  ])('role %j is labelled by %j', (name, key) => {
    expect(roleLabelKey(name)).toBe(key);
  });
});

describe('reselecting the active academy', () => {
  const fresh = { id: 3, join_code: 'NEW1', draft: false };
  it.each([
    ['own academy is another one', { id: 4, join_code: 'NEW1', draft: false }, true],
    ['join code changed', { id: 3, join_code: 'OLD1', draft: false }, true],
    ['draft flag changed', { id: 3, join_code: 'NEW1', draft: true }, true],
    ['no own academy', undefined, true],
    ['nothing changed', { id: 3, join_code: 'NEW1', draft: false }, false],
  ])('%s', (_case, own, expected) => {
    expect(needsReselect(fresh, own)).toBe(expected);
  });
});

it('builds the join link', () => {
  expect(joinLink('https://app.example/', 'AB CD')).toBe('https://app.example/join-academy?code=AB%20CD');
});
