export type UserRoleStatus = 'validated' | 'blocked' | 'pending_for_approval' | 'owner_managed';

/** One membership of the user: compared case-insensitively with owner, professor, student. */
export interface UserRole {
  academy_id: number;
  role: string;
  status: UserRoleStatus;
  [field: string]: unknown;
}

/** The fields of an academy record the client core relies on. */
export interface Academy {
  id: number;
  name?: string;
  description?: string | null;
  address?: unknown;
  phone?: string | null;
  email?: string | null;
  website?: string | null;
  size?: unknown;
  profile_picture_id?: number | string | null;
  profilePictureUrl?: string | null;
  profile_picture_url?: string | null;
  join_code?: string | null;
  /** Unpublished academy of a new owner (the service's `is_draft`). */
  draft?: boolean;
  is_draft?: boolean;
  owner_id?: number | null;
  createdAt?: string;
  updatedAt?: string;
  [field: string]: unknown;
}

/** The answer of GET /api/users/me. */
export interface CurrentUser {
  id: number;
  is_admin?: boolean;
  user_roles?: UserRole[];
  academy?: Academy | null;
  academy_id?: number | null;
  email?: string;
  firstName?: string;
  lastName?: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  weightCategory?: string | null;
  gender?: string | null;
  birthday?: string | null;
  phoneNumber?: string | null;
  [field: string]: unknown;
}

export type AcademiesCache = Record<string, Academy>;
