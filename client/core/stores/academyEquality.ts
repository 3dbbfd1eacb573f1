import type { Academy } from '@/core/stores/profileTypes';

const COMPARED_FIELDS = [
  'id',
  'name',
  'description',
  'address',
  'phone',
  'email',
  'website',
  'size',
  'profile_picture_id',
  'profilePictureUrl',
  'profile_picture_url',
  'join_code',
  'draft',
  'owner_id',
] as const;

/** Equal when both are absent, or both present with the same displayed fields. */
export function academiesEqual(a: Academy | null | undefined, b: Academy | null | undefined): boolean {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return COMPARED_FIELDS.every((field) => Object.is(a[field], b[field]));
}
