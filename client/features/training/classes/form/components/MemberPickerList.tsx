import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { TextField } from '@/core/ui/TextField';
import '@/features/training/classes/form/components/classForm.css';

interface MemberPickerListProps {
  search: string;
  onSearch: (text: string) => void;
  searchPlaceholder: string;
  /** The members are still loading: a loading note instead of the empty one. */
  loading: boolean;
  /** No member matches: `emptyText` shows under the list. */
  empty: boolean;
  emptyText: string;
  /** The list's rows, each an `<li>`. */
  children: ReactNode;
}

/** The member pickers' search field, their list of rows and its loading or empty note. */
export function MemberPickerList({ search, onSearch, searchPlaceholder, loading, empty, emptyText, children }: MemberPickerListProps) {
  const { t } = useTranslation();
  return (
    <>
      <TextField
        name="search"
        type="search"
        aria-label={searchPlaceholder}
        placeholder={searchPlaceholder}
        value={search}
        onChange={(event) => onSearch(event.target.value)}
      />
      <ul className="cf-picker-list">{children}</ul>
      {loading ? <p className="tr-muted">{t('common:status.loading')}</p> : empty && <p className="tr-muted">{emptyText}</p>}
    </>
  );
}
