import { useTranslation } from 'react-i18next';
import { Button } from '@/core/ui/Button';
import { filtersChanged, useOwnerClassesStore, type ClassSort, type ClassStatusFilter } from '@/features/training/classes/owner/ownerClassesStore';

const STATUSES: readonly { value: ClassStatusFilter; labelKey: string }[] = [
  { value: 'all', labelKey: 'owner:classFilters.status.all' },
  { value: 'normal', labelKey: 'owner:classFilters.status.normal' },
  { value: 'canceled', labelKey: 'owner:classFilters.status.canceled' },
  { value: 'moved', labelKey: 'owner:classFilters.status.moved' },
];

const SORTS: readonly { value: ClassSort; labelKey: string }[] = [
  { value: 'date-asc', labelKey: 'owner:classFilters.sort.dateAsc' },
  { value: 'date-desc', labelKey: 'owner:classFilters.sort.dateDesc' },
  { value: 'title-asc', labelKey: 'owner:classFilters.sort.titleAsc' },
  { value: 'title-desc', labelKey: 'owner:classFilters.sort.titleDesc' },
];

/** The filter store writes days as "yyyy-MM-ddT00:00:00.000Z"; a date field shows the first ten characters. */
const dayOf = (value: string | undefined) => (value ? value.slice(0, 10) : '');

/** Search, status, order, the dates panel and, once a filter differs from its default, reset. */
export function ClassFiltersBar() {
  const { t } = useTranslation();
  const { filters, sortBy, showFilters, setFilters, resetFilters, toggleFilters, setSortBy } = useOwnerClassesStore();
  return (
    <div data-testid="class-filters">
      <div className="oc-filters">
        <input
          type="search"
          className="oc-filters__search"
          value={filters.search}
          placeholder={t('owner:classFilters.searchPlaceholder')}
          aria-label={t('owner:classFilters.searchPlaceholder')}
          onChange={(event) => setFilters({ search: event.target.value })}
          data-testid="class-filters-search"
        />
        <select
          value={filters.status}
          aria-label={t('owner:classFilters.statusLabel')}
          onChange={(event) => setFilters({ status: event.target.value as ClassStatusFilter })}
          data-testid="class-filters-status"
        >
          {STATUSES.map(({ value, labelKey }) => (
            <option key={value} value={value}>
              {t(labelKey)}
            </option>
          ))}
        </select>
        <select value={sortBy} aria-label={t('owner:classFilters.sortLabel')} onChange={(event) => setSortBy(event.target.value as ClassSort)} data-testid="class-filters-sort">
          {SORTS.map(({ value, labelKey }) => (
            <option key={value} value={value}>
              {t(labelKey)}
            </option>
          ))}
        </select>
        <Button variant={showFilters ? 'primary' : 'outline'} icon="calendar-outline" onClick={toggleFilters} aria-expanded={showFilters} data-testid="class-filters-dates">
          {t('owner:classFilters.dates')}
        </Button>
        {filtersChanged(filters) && (
          <Button variant="ghost" icon="refresh" onClick={resetFilters} data-testid="class-filters-reset">
            {t('owner:classFilters.reset')}
          </Button>
        )}
      </div>
      {showFilters && (
        <div className="oc-filters" data-testid="class-filters-date-panel">
          <label className="oc-line">
            {t('owner:classFilters.from')}
            <input
              type="date"
              value={dayOf(filters.startDate)}
              onChange={(event) => setFilters({ startDate: event.target.value ? `${event.target.value}T00:00:00.000Z` : undefined })}
              data-testid="class-filters-start"
            />
          </label>
          <label className="oc-line">
            {t('owner:classFilters.to')}
            <input
              type="date"
              value={dayOf(filters.endDate)}
              // The whole chosen day is included.
              onChange={(event) => setFilters({ endDate: event.target.value ? `${event.target.value}T23:59:59.999Z` : undefined })}
              data-testid="class-filters-end"
            />
          </label>
        </div>
      )}
    </div>
  );
}
