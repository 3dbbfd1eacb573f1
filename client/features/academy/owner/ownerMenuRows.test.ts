import { describe, expect, it } from 'vitest';
import { activeMenuRowId, ownerMenuSections } from '@/features/academy/owner/ownerMenuRows';

describe('management menu rows', () => {
  it.each([
    [true, ['content'], ['classes', 'graduation-paths']],
    // Every row built so far is for owners: a professor's content section is empty and left out.
    [false, [], []],
  ])('owner %s sees sections %o with rows %o', (isOwner, sections, rows) => {
    const shown = ownerMenuSections({ isOwner });
    expect(shown.map((section) => section.id)).toEqual(sections);
    expect(shown.flatMap((section) => section.rows.map((row) => row.id))).toEqual(rows);
  });

  it.each([
    ['/owner/classes', 'classes'],
    ['/owner/classes/created-classes', 'classes'],
    ['/owner/graduation-paths/4', 'graduation-paths'],
    ['/owner/classesx', undefined],
    ['/owner/recurrence/3/occurrences', 'classes'],
    ['/owner/dashboard', undefined],
  ])('on %s the active row is %s', (path, id) => {
    expect(activeMenuRowId(ownerMenuSections({ isOwner: true }), path)).toBe(id);
  });
});
