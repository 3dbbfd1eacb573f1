import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { IconButton } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { nameOf, ruleTimeRange } from '@/features/training/classes/owner/ruleDisplay';
import { isRuleActive, nextRuleTableSort, sortRuleTable, type RuleColumn, type RuleTableSort } from '@/features/training/classes/owner/ruleOrder';
import { formatShortRecurrence } from '@/features/training/classes/recurrence/recurrenceTexts';
import type { RecurrenceRule } from '@/features/training/classes/recurrence/types';

const COLUMNS: readonly { column: RuleColumn; labelKey: string }[] = [
  { column: 'title', labelKey: 'owner:classes.table.columns.title' },
  { column: 'sport', labelKey: 'owner:classes.table.columns.sport' },
  { column: 'recurrence', labelKey: 'owner:classes.table.columns.recurrence' },
  { column: 'time', labelKey: 'owner:classes.table.columns.time' },
  { column: 'duration', labelKey: 'owner:classes.table.columns.duration' },
  { column: 'professor', labelKey: 'owner:classes.table.columns.professor' },
  { column: 'status', labelKey: 'owner:classes.table.columns.status' },
];

interface RulesTableProps {
  rules: readonly RecurrenceRule[];
  zone: string;
  onDelete: (rule: RecurrenceRule) => void;
}

/** The desktop table: a click on a header sorts by it, a second click reverses it. */
export function RulesTable({ rules, zone, onDelete }: RulesTableProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [sort, setSort] = useState<RuleTableSort | null>(null);
  const now = new Date();
  const rows = sort ? sortRuleTable(rules, sort, now, zone) : rules;
  return (
    <div className="oc-table-wrap">
      <table className="tr-table oc-table" data-testid="rules-table">
        <thead>
          <tr>
            {COLUMNS.map(({ column, labelKey }) => (
              <th key={column} aria-sort={sort?.column === column ? (sort.descending ? 'descending' : 'ascending') : undefined}>
                <button type="button" onClick={() => setSort(nextRuleTableSort(sort, column))} data-testid={`rules-sort-${column}`}>
                  {t(labelKey)}
                  {sort?.column === column && <Icon name={sort.descending ? 'chevron-down' : 'chevron-up'} size={14} />}
                </button>
              </th>
            ))}
            <th>{t('owner:classes.table.columns.actions')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((rule) => {
            const id = rule.id ?? 0;
            return (
              <tr key={id} data-testid={`rule-row-${id}`}>
                <td>
                  <button type="button" className="tr-list-button" onClick={() => navigate(`/owner/recurrence/${id}/occurrences`)}>
                    <strong>{rule.title}</strong>
                  </button>
                </td>
                <td>{nameOf(rule.sport)}</td>
                <td>{formatShortRecurrence(rule)}</td>
                <td className="oc-nowrap">{ruleTimeRange(rule, zone)}</td>
                <td className="oc-nowrap">{typeof rule.duration_min === 'number' ? `${rule.duration_min} min` : ''}</td>
                <td>{nameOf(rule.professor)}</td>
                <td>{isRuleActive(rule, now, zone) ? t('owner:classes.table.status.active') : t('owner:classes.table.status.finished')}</td>
                <td>
                  <span className="tr-row">
                    <IconButton icon="create-outline" label={t('owner:recurrenceRuleCard.edit')} onClick={() => navigate(`/class-form?ruleId=${id}&isEdit=true`)} />
                    <IconButton icon="trash-outline" label={t('owner:recurrenceRuleCard.delete')} onClick={() => onDelete(rule)} />
                  </span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
