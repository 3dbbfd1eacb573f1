import { apiClient, unwrapData } from '@/core/api/apiClient';
import type { Academy } from '@/core/stores/profileTypes';

export const USER_ACADEMIES_STALE_MS = 5 * 60 * 1000;

export const academiesKeys = {
  all: () => ['academies'] as const,
  detail: (academyId: number) => ['academies', academyId] as const,
  userAcademiesAll: () => ['user', 'academies'] as const,
  userAcademies: (userId: number, sortedIds: readonly number[]) => ['user', 'academies', userId, sortedIds] as const,
  me: () => ['user', 'me'] as const,
};

type Wire = Record<string, unknown>;

function firstText(...values: unknown[]): string | undefined {
  for (const value of values) if (typeof value === 'string' && value !== '') return value;
  return undefined;
}

function firstDefined(...values: unknown[]): unknown {
  return values.find((value) => value !== undefined && value !== null);
}

/** Every academy the client receives, whatever the endpoint, is read through here. */
export function normaliseAcademyRecord(raw: unknown): Academy {
  const wire = (typeof raw === 'object' && raw !== null ? raw : {}) as Wire;
  const picture = typeof wire.profile_picture === 'object' && wire.profile_picture !== null ? (wire.profile_picture as Wire) : {};
  const pictureUrl = firstText(wire.profilePictureUrl, wire.profile_picture_url, picture.url);
  const id = Number(firstDefined(wire.ID, wire.id));
  return {
    ...wire,
    id,
    name: typeof wire.name === 'string' ? wire.name : '',
    profilePictureUrl: pictureUrl ?? null,
    profile_picture_url: pictureUrl ?? null,
    draft: typeof wire.is_draft === 'boolean' ? wire.is_draft : Boolean(wire.draft),
    enableCompetitionFiltering: Boolean(firstDefined(wire.enable_competition_filtering, wire.enableCompetitionFiltering)),
    coverPictureId: firstDefined(wire.coverPictureId, wire.cover_picture_id) ?? null,
    coverPictureUrl: firstText(wire.coverPictureUrl, wire.cover_picture_url) ?? null,
    addresses: Array.isArray(wire.addresses) ? wire.addresses : [],
    sports: Array.isArray(wire.sports) ? wire.sports : [],
    createdAt: firstText(wire.CreatedAt, wire.createdAt, wire.created_at) ?? '',
    updatedAt: firstText(wire.UpdatedAt, wire.updatedAt, wire.updated_at) ?? '',
  };
}

export const academiesApi = {
  async get(academyId: number): Promise<Academy> {
    const response = await apiClient.get(`/api/academies/${academyId}`);
    return normaliseAcademyRecord(unwrapData(response.body));
  },

  async join(code: string): Promise<void> {
    await apiClient.post('/api/academies/join', { code });
  },
};
