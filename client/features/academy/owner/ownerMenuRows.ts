// The management menu's sections and rows. Only rows whose screens exist are
// listed; each row names who may see it.

export interface OwnerMenuRow {
  /** Names the row for tests: `owner-menu-<id>`. */
  id: string;
  titleKey: string;
  descriptionKey: string;
  path: string;
  icon: string;
  /** Academy owners only; otherwise every manager (owners and professors). */
  ownersOnly: boolean;
  /** Other path prefixes whose screens belong to the row. */
  alsoUnder?: string[];
}

export interface OwnerMenuSection {
  id: string;
  titleKey: string;
  rows: OwnerMenuRow[];
}

const SECTIONS: readonly OwnerMenuSection[] = [
  {
    id: 'content',
    titleKey: 'owner:sections.content',
    rows: [
      {
        id: 'classes',
        titleKey: 'owner:menu.classes.title',
        descriptionKey: 'owner:menu.classes.description',
        path: '/owner/classes',
        icon: 'calendar-outline',
        ownersOnly: true,
        alsoUnder: ['/owner/recurrence'],
      },
      {
        id: 'graduation-paths',
        titleKey: 'owner:menu.graduationPaths.title',
        descriptionKey: 'owner:menu.graduationPaths.description',
        path: '/owner/graduation-paths',
        icon: 'ribbon-outline',
        ownersOnly: true,
      },
    ],
  },
];

/** The sections a manager sees: rows the role allows, sections left without rows dropped. */
export function ownerMenuSections({ isOwner }: { isOwner: boolean }): OwnerMenuSection[] {
  return SECTIONS.map((section) => ({ ...section, rows: section.rows.filter((row) => isOwner || !row.ownersOnly) })).filter(
    (section) => section.rows.length > 0,
  );
}

/** The row whose screen (or a screen under it) is open. */
export function activeMenuRowId(sections: readonly OwnerMenuSection[], pathname: string): string | undefined {
  const rows = sections.flatMap((section) => section.rows);
  const under = (prefix: string) => pathname === prefix || pathname.startsWith(`${prefix}/`);
  return rows.find((row) => [row.path, ...(row.alsoUnder ?? [])].some(under))?.id;
}
