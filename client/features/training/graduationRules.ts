// Who may change a member's graduations, the form's rules and date texts.
import { create } from 'zustand';
import { getDateLocale } from '@/core/i18n/dateFormat';
import type { UserRoleStatus } from '@/core/stores/profileTypes';

export interface GraduationManagerView {
  viewerId: number | undefined;
  memberId: number;
  isAcademyManager: boolean;
  activeAcademyId: number | null;
  /** The member's status in the active academy, when known. */
  memberStatus: UserRoleStatus | undefined;
}

/** The member himself; otherwise a manager, only for an owner-managed member of the active academy. */
export function canManageUserGraduations(view: GraduationManagerView): boolean {
  if (view.viewerId !== undefined && view.viewerId === view.memberId) return true;
  return view.isAcademyManager && view.activeAcademyId !== null && view.memberStatus === 'owner_managed';
}

export interface GraduationFormValues {
  sportId: number | null;
  beltColor: string;
  /** yyyy-mm-dd as the date picker gives it. */
  dateAwarded: string;
  awardedBy: string;
  notes: string;
}

export interface GraduationFormErrors {
  sportId?: string;
  beltColor?: string;
  dateAwarded?: string;
}

/** The form's messages are fixed English texts. */
export function validateGraduationForm(values: GraduationFormValues): GraduationFormErrors {
  const errors: GraduationFormErrors = {};
  if (values.sportId === null) errors.sportId = 'Sport is required';
  if (values.beltColor.trim() === '') errors.beltColor = 'Belt color is required';
  if (values.dateAwarded === '') errors.dateAwarded = 'Date is required';
  return errors;
}

/** A picked calendar day sent as midnight UTC, so the day never shifts. */
export function dateInputToIso(value: string): string {
  return `${value}T00:00:00.000Z`;
}

export function isoToDateInput(value: string | null | undefined): string {
  if (!value) return '';
  const match = /^(\d{4}-\d{2}-\d{2})/.exec(value);
  return match?.[1] ?? '';
}

/** "dd MMM yyyy" in the interface language. */
export function formatAwardDate(iso: string, locale: string = getDateLocale()): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  return new Intl.DateTimeFormat(locale, { day: '2-digit', month: 'short', year: 'numeric', timeZone: 'UTC' }).format(date);
}

/** "d MMM yyyy" in the interface language. */
export function formatShortDate(iso: string, locale: string = getDateLocale()): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', year: 'numeric' }).format(date);
}

/** A graduation entered during sign-up, kept in memory until the account exists. */
export interface SignupGraduation {
  id: string;
  sportId: number;
  sportSlug: string;
  sportName: string;
  beltColor: string;
  gradeName: string;
  dateAwarded: string;
  awardedBy: string;
  notes: string;
}

interface SignupGraduationsState {
  graduations: SignupGraduation[];
  add: (graduation: SignupGraduation) => void;
  clear: () => void;
}

export const useSignupGraduationsStore = create<SignupGraduationsState>()((set, get) => ({
  graduations: [],
  add: (graduation) => set({ graduations: [...get().graduations, graduation] }),
  clear: () => set({ graduations: [] }),
}));
