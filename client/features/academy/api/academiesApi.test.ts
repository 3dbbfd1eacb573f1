import { describe, expect, it } from 'vitest';
import { normaliseAcademyRecord } from '@/features/academy/api/academiesApi';

describe('academy records', () => {
  it.each([
    ['ID wins over id', { ID: 4, id: 9, name: 'A' }, { id: 4 }],
    ['is_draft wins over draft', { id: 1, is_draft: false, draft: true }, { draft: false }],
    ['draft when is_draft is absent', { id: 1, draft: true }, { draft: true }],
    [
      'the first non-empty picture address, kept under both names',
      { id: 1, profilePictureUrl: '', profile_picture: { url: 'https://x/p.jpg' } },
      { profilePictureUrl: 'https://x/p.jpg', profile_picture_url: 'https://x/p.jpg' },
    ],
    ['competition filtering in either spelling', { id: 1, enable_competition_filtering: true }, { enableCompetitionFiltering: true }],
    ['cover in snake case', { id: 1, cover_picture_id: 3, cover_picture_url: 'c' }, { coverPictureId: 3, coverPictureUrl: 'c' }],
    ['dates from any spelling', { id: 1, created_at: '2026-01-01', UpdatedAt: '2026-02-01' }, { createdAt: '2026-01-01', updatedAt: '2026-02-01' }],
    ['empty dates and lists when absent', { id: 1 }, { createdAt: '', updatedAt: '', sports: [], addresses: [] }],
  ])('%s', (_case, wire, expected) => {
    expect(normaliseAcademyRecord(wire)).toMatchObject(expected);
  });
});
