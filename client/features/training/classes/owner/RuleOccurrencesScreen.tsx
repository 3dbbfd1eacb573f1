import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useClassesByRule } from '@/features/training/classes/api/classQueries';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import { sortClasses } from '@/features/training/classes/owner/classFilters';
import { OwnerClassCard } from '@/features/training/classes/owner/OwnerClassCard';
import { chipCounts, classesUnderChip, type RuleClassesChip } from '@/features/training/classes/owner/ruleClasses';
import { useOwnerRules } from '@/features/training/classes/owner/useOwnerRules';
import { formatRecurrencePattern, formatRecurrenceSummary } from '@/features/training/classes/recurrence/recurrenceTexts';
import { OwnerScreenHeader, useBackInOwnerArea } from '@/features/training/classes/owner/OwnerScreenHeader';
import '@/features/training/components/training.css';
import './ownerClasses.css';

const CHIPS: readonly { chip: RuleClassesChip; labelKey: string; emptyKey: string }[] = [
  { chip: 'all', labelKey: 'owner:recurrenceOccurrences.filters.all', emptyKey: 'owner:recurrenceOccurrences.empty.title.all' },
  { chip: 'future', labelKey: 'owner:recurrenceOccurrences.filters.future', emptyKey: 'owner:recurrenceOccurrences.empty.title.future' },
  { chip: 'past', labelKey: 'owner:recurrenceOccurrences.filters.past', emptyKey: 'owner:recurrenceOccurrences.empty.title.past' },
];

/** A rule's stored classes: its rhythm, then the classes under the chosen chip. */
export function RuleOccurrencesScreen() {
  const { t } = useTranslation();
  const back = useBackInOwnerArea();
  const { id: param } = useParams();
  const ruleId = Number(param) || 0;
  const zone = useAcademyZone();
  const { academyId, rules, isLoading } = useOwnerRules();
  const classes = useClassesByRule(academyId, ruleId);
  const [chip, setChip] = useState<RuleClassesChip>('all');
  const rule = rules.find((candidate) => candidate.id === ruleId);
  const now = useMemo(() => new Date(), []);
  const counts = chipCounts(classes.data ?? [], now, zone);
  const shown = sortClasses(classesUnderChip(classes.data ?? [], chip, now, zone), 'date-asc', zone);

  if (isLoading) return <div className="tr-screen tr-skeleton" aria-hidden="true" />;
  if (!rule) {
    return (
      <div className="tr-screen">
        <div className="oc-empty" data-testid="rule-occurrences-not-found">
          <Icon name="alert-circle-outline" size={48} color="var(--color-error)" />
          <h2>{t('owner:recurrenceOccurrences.notFound')}</h2>
          <Button variant="outline" onClick={back}>
            {t('common:buttons.back')}
          </Button>
        </div>
      </div>
    );
  }
  const empty = CHIPS.find((entry) => entry.chip === chip);
  return (
    <div className="tr-screen" data-testid="rule-occurrences">
      <OwnerScreenHeader title={rule.title} />
      <section className="oc-section">
        <p className="oc-line">
          <Icon name="repeat-outline" size={16} />
          {formatRecurrencePattern(rule)}
        </p>
        <p className="tr-muted">{formatRecurrenceSummary(rule, zone)}</p>
        {typeof rule.description === 'string' && rule.description !== '' && <p>{rule.description}</p>}
      </section>
      <div className="tr-chips" role="tablist">
        {CHIPS.map((entry) => (
          <button
            key={entry.chip}
            type="button"
            role="tab"
            aria-selected={chip === entry.chip}
            className={`tr-tab${chip === entry.chip ? ' tr-tab--active' : ''}`}
            onClick={() => setChip(entry.chip)}
            data-testid={`rule-occurrences-chip-${entry.chip}`}
          >
            {t(entry.labelKey)}
            {classes.data && ` (${counts[entry.chip]})`}
          </button>
        ))}
      </div>
      {classes.isLoading ? (
        <div className="tr-skeleton" aria-hidden="true" />
      ) : shown.length === 0 ? (
        <div className="oc-empty" data-testid="rule-occurrences-empty">
          <Icon name="calendar-outline" size={48} color="var(--color-primary)" />
          <h2>{t(empty?.emptyKey ?? 'owner:recurrenceOccurrences.empty.title.all')}</h2>
        </div>
      ) : (
        shown.map((record) => <OwnerClassCard key={record.id} record={record} zone={zone} />)
      )}
    </div>
  );
}
