import { beforeEach, describe, expect, it } from 'vitest';
import { academiesEqual } from '@/core/stores/academyEquality';
import { normaliseUser } from '@/core/stores/profileNormalisation';
import {
  isAcademyManager,
  isAcademyOwner,
  isAdmin,
  isManager,
  isProfessor,
  isUserPendingOrBlocked,
  userAcademyStatus,
  type ProfileView,
} from '@/core/stores/profileRoles';
import { useProfileStore } from '@/core/stores/profileStore';
import type { Academy, CurrentUser, UserRole } from '@/core/stores/profileTypes';

const role = (academy_id: number, roleName: string, status: UserRole['status'] = 'validated'): UserRole => ({
  academy_id,
  role: roleName,
  status,
});

const academy = (id: number, extra: Partial<Academy> = {}): Academy => ({ id, name: `Academy ${id}`, ...extra });

const userWith = (roles: UserRole[], extra: Partial<CurrentUser> = {}): CurrentUser => ({
  id: 1,
  is_admin: false,
  user_roles: roles,
  ...extra,
});

beforeEach(() => {
  useProfileStore.getState().clearProfile();
});

describe('normaliseUser', () => {
  it.each([
    ['keeps the preferred academy when the user has a role in it', [role(7, 'student'), role(9, 'student')], 9, 9],
    ['falls back to the first role academy', [role(7, 'student'), role(9, 'student')], 5, 7],
    ['with no preference takes the first role academy', [role(9, 'owner'), role(7, 'student'), role(9, 'student')], null, 9],
    ['ignores non-numeric academy ids', [{ academy_id: '4' as unknown as number, role: 'student', status: 'validated' as const }, role(8, 'student')], 4, 8],
    ['with no roles has no active academy', [], 3, null],
  ])('%s', (_label, roles, preferred, active) => {
    const result = normaliseUser(userWith(roles), preferred, {});
    expect(result.activeAcademyId).toBe(active);
    expect(result.user?.academy_id ?? null).toBe(active);
  });

  it('without a user empties everything', () => {
    expect(normaliseUser(null, 3, { 3: academy(3) })).toEqual({ user: null, activeAcademyId: null, academiesCache: {} });
  });

  it('merges the user academy into the cache and takes the cached entry for the active academy', () => {
    const cache = { 7: academy(7, { phone: '0102' }), 9: academy(9) };
    const result = normaliseUser(userWith([role(7, 'owner')], { academy: { id: 7, name: 'Renamed', is_draft: false } }), 7, cache);
    expect(result.academiesCache['7']).toEqual({ id: 7, name: 'Renamed', phone: '0102', is_draft: false, draft: false });
    expect(result.user?.academy).toEqual(result.academiesCache['7']);
    expect(result.academiesCache['9']).toEqual(academy(9));
  });

  it('drops an academy the user has no role in', () => {
    const result = normaliseUser(userWith([role(7, 'student')], { academy: academy(12), academy_id: 12 }), null, {});
    expect(result.activeAcademyId).toBe(7);
    expect(result.user?.academy_id).toBe(7);
    expect(result.user?.academy).toBeUndefined();
  });

  it('keeps a new owner\'s draft academy without making it active', () => {
    const draft = { id: 42, name: 'My gym', is_draft: true, owner_id: 1 };
    const result = normaliseUser(userWith([], { academy: draft }), null, {});
    expect(result.activeAcademyId).toBeNull();
    expect(result.user?.academy_id).toBe(42);
    expect(result.user?.academy?.draft).toBe(true);
  });

  it('clears a published academy when the user has no role', () => {
    const result = normaliseUser(userWith([], { academy: academy(42), academy_id: 42 }), null, {});
    expect(result.user).not.toHaveProperty('academy');
    expect(result.user).not.toHaveProperty('academy_id');
  });
});

describe('profile selectors', () => {
  const A = 7;
  const ownerUser = userWith([role(A, 'OWNER')], { academy: academy(A, { owner_id: 1 }) });
  const draftOwner = userWith([role(A, 'owner')], { academy: academy(A, { owner_id: 1, draft: true }) });
  const professor = userWith([role(A, 'Professor')], { academy: academy(A, { owner_id: 2 }) });
  const student = userWith([role(A, 'student')], { academy: academy(A, { owner_id: 2 }) });
  const pending = userWith([role(A, 'student', 'pending_for_approval')], { academy: academy(A, { owner_id: 2 }) });
  const blocked = userWith([role(A, 'student', 'blocked')], { academy: academy(A, { owner_id: 2 }) });
  const noRoleOwnerOfAcademy = userWith([], { academy: academy(A, { owner_id: 1 }) });
  const memberElsewhere = userWith([role(3, 'student')], { academy: academy(3, { owner_id: 2 }) });
  const admin = userWith([], { is_admin: true });

  type Row = [string, CurrentUser | null, number | null, boolean, boolean, boolean, boolean, boolean, string | undefined, boolean];
  // label, user, active, admin, professor, manager, owner, academyManager, status, pendingOrBlocked
  const rows: Row[] = [
    ['no user', null, A, false, false, false, false, false, undefined, false],
    ['owner', ownerUser, A, false, false, true, true, true, 'validated', false],
    ['owner of a draft', draftOwner, A, false, false, true, false, false, 'validated', false],
    ['professor', professor, A, false, true, true, false, true, 'validated', false],
    ['student', student, A, false, false, false, false, false, 'validated', false],
    ['pending student', pending, A, false, false, false, false, false, 'pending_for_approval', true],
    ['blocked student', blocked, A, false, false, false, false, false, 'blocked', true],
    ['academy owner without role entry', noRoleOwnerOfAcademy, A, false, false, false, true, true, 'validated', false],
    ['member without an entry for the active academy', memberElsewhere, A, false, false, false, false, false, 'pending_for_approval', false],
    ['admin without academy', admin, null, true, false, true, false, false, undefined, false],
    ['owner without active academy', ownerUser, null, false, false, false, false, false, undefined, false],
  ];

  it.each(rows)('%s', (_label, user, activeAcademyId, adm, prof, mgr, own, acadMgr, status, pob) => {
    const view: ProfileView = { user, activeAcademyId };
    expect({
      admin: isAdmin(view),
      professor: isProfessor(view),
      manager: isManager(view),
      owner: isAcademyOwner(view),
      academyManager: isAcademyManager(view),
      status: userAcademyStatus(view),
      pendingOrBlocked: isUserPendingOrBlocked(view),
    }).toEqual({
      admin: adm,
      professor: prof,
      manager: mgr,
      owner: own,
      academyManager: acadMgr,
      status,
      pendingOrBlocked: pob,
    });
  });

  it('a new owner with only a draft academy is neither owner nor academy manager', () => {
    useProfileStore.getState().setUser(userWith([], { academy: { id: 42, is_draft: true, owner_id: 1 } }));
    const state = useProfileStore.getState();
    expect(state.user?.academy_id).toBe(42);
    expect(state.activeAcademyId).toBeNull();
    expect(isAcademyOwner(state)).toBe(false);
    expect(isAcademyManager(state)).toBe(false);
  });
});

describe('profile actions', () => {
  it('setUser keeps a stored active academy only when the user has a role in it', () => {
    useProfileStore.setState({ activeAcademyId: 9 });
    useProfileStore.getState().setUser(userWith([role(7, 'student'), role(9, 'student')]));
    expect(useProfileStore.getState().activeAcademyId).toBe(9);

    useProfileStore.setState({ activeAcademyId: 5 });
    useProfileStore.getState().setUser(userWith([role(7, 'student'), role(9, 'student')]));
    expect(useProfileStore.getState().activeAcademyId).toBe(7);
  });

  it('setActiveAcademy switches between role academies and refuses others', () => {
    const store = useProfileStore.getState();
    store.setUser(userWith([role(7, 'student'), role(9, 'professor')]));
    store.setActiveAcademy(9, academy(9, { owner_id: 5 }));
    expect(useProfileStore.getState()).toMatchObject({ activeAcademyId: 9, user: { academy_id: 9, academy: { id: 9 } } });
    expect(useProfileStore.getState().academiesCache['9']).toMatchObject({ owner_id: 5 });

    store.setActiveAcademy(12, academy(12));
    expect(useProfileStore.getState()).toMatchObject({ activeAcademyId: 7, user: { academy_id: 7 } });
    expect(useProfileStore.getState().user?.academy).toBeUndefined();
  });

  it('setActiveAcademy takes the cached record when none is given', () => {
    useProfileStore.setState({ academiesCache: { 9: academy(9, { email: 'a@b.c' }) } });
    useProfileStore.getState().setUser(userWith([role(7, 'student'), role(9, 'student')]));
    useProfileStore.getState().setActiveAcademy(9);
    expect(useProfileStore.getState().user?.academy).toMatchObject({ id: 9, email: 'a@b.c' });
  });

  it('setActiveAcademy without a user only records the choice', () => {
    useProfileStore.getState().setActiveAcademy(4, academy(4));
    expect(useProfileStore.getState()).toMatchObject({ user: null, activeAcademyId: 4, academiesCache: { 4: academy(4) } });
  });

  it('setActiveAcademy to the current academy with an equal record changes nothing', () => {
    useProfileStore.getState().setUser(userWith([role(7, 'student')], { academy: academy(7) }));
    const before = useProfileStore.getState();
    useProfileStore.getState().setActiveAcademy(7, academy(7));
    expect(useProfileStore.getState()).toBe(before);
  });

  it('updateUser merges and may move the active academy', () => {
    useProfileStore.getState().updateUser({ firstName: 'Ana' });
    expect(useProfileStore.getState().user).toBeNull();

    useProfileStore.getState().setUser(userWith([role(7, 'student'), role(9, 'student')]));
    useProfileStore.getState().updateUser({ firstName: 'Ana' });
    expect(useProfileStore.getState()).toMatchObject({ activeAcademyId: 7, user: { firstName: 'Ana' } });
    useProfileStore.getState().updateUser({ academy_id: 9 });
    expect(useProfileStore.getState().activeAcademyId).toBe(9);
  });

  it('setAcademyInCache renormalises the user holding that academy', () => {
    useProfileStore.getState().setUser(userWith([role(7, 'owner')], { academy: academy(7) }));
    useProfileStore.getState().setAcademyInCache({ id: 7, name: 'New name' });
    expect(useProfileStore.getState().user?.academy).toMatchObject({ id: 7, name: 'New name' });
    expect(useProfileStore.getState().academiesCache['7']?.name).toBe('New name');
  });

  it('setAcademyInCache leaves the store untouched for an unchanged record or a record without id', () => {
    useProfileStore.getState().setUser(userWith([role(7, 'owner')], { academy: academy(7) }));
    useProfileStore.getState().setAcademyInCache(academy(3));
    const before = useProfileStore.getState();
    useProfileStore.getState().setAcademyInCache(academy(3));
    useProfileStore.getState().setAcademyInCache({ name: 'no id' } as Academy);
    expect(useProfileStore.getState()).toBe(before);
  });

  it('setAcademyInCache only touches the cache for another academy', () => {
    useProfileStore.getState().setUser(userWith([role(7, 'owner')], { academy: academy(7) }));
    const userBefore = useProfileStore.getState().user;
    useProfileStore.getState().setAcademyInCache(academy(3));
    expect(useProfileStore.getState().user).toBe(userBefore);
    expect(useProfileStore.getState().academiesCache['3']).toEqual(academy(3));
  });

  it('remembers theme variants and the switcher state', () => {
    const store = useProfileStore.getState();
    store.setAcademyThemeVariant(7, 'forest');
    expect(useProfileStore.getState().getAcademyThemeVariant(7)).toBe('forest');
    expect(useProfileStore.getState().getAcademyThemeVariant(8)).toBeUndefined();
    store.openAcademySwitcher();
    expect(useProfileStore.getState().isAcademySwitcherOpen).toBe(true);
    store.closeAcademySwitcher();
    expect(useProfileStore.getState().isAcademySwitcherOpen).toBe(false);
  });
});

describe('academiesEqual', () => {
  it.each([
    [undefined, null, true],
    [academy(1), undefined, false],
    [academy(1), academy(1), true],
    [academy(1), academy(1, { name: 'Other' }), false],
    [academy(1, { draft: true }), academy(1, { draft: false }), false],
    [academy(1, { createdAt: 'x' }), academy(1, { createdAt: 'y' }), true],
  ])('%j vs %j → %s', (a, b, equal) => {
    expect(academiesEqual(a, b)).toBe(equal);
  });
});
